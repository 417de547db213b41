// Whether a host file is in use the way Windows refuses to replace it: loaded as a library
// (mapped) by a live process of the host, this one included.
#pragma once

#include <string>

namespace kelo::platform {

bool HostFileIsInUse(const std::string& hostPath);

}  // namespace kelo::platform
