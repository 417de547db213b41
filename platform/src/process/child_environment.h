// The environment of a child process: the caller's, on the caller's machine root, with the
// Windows path the child was started by.
#pragma once

#include <string>
#include <vector>

namespace kelo::platform {

// "NAME=value" entries: the process's environment with KELO_ROOT set to the machine root of
// the moment (which KeloPlatformSetRoot may have chosen) and the image variable of
// machine/sysinfo.h set to `windowsImage`.
std::vector<std::string> ChildEnvironment(const std::u16string& windowsImage);

}  // namespace kelo::platform
