// The stand-in machine's root folder on the host: drives, registry and system folders.
#pragma once

#include <string>

namespace kelo::platform {

// The host path of the root, without a trailing slash; created on first use together
// with the system folders of a Windows machine (C:\Windows\System32, C:\Windows\Temp).
std::string RootPath();

}  // namespace kelo::platform
