// Path arguments of the file calls on the host.
#pragma once

#include <optional>
#include <string>

#include <sys/types.h>

#include "win32/base.h"

namespace kelo::platform {

// The host path of a path argument. Sets the last error and returns nothing for a null
// argument (ERROR_INVALID_PARAMETER) and for an empty path or one the machine has no place
// for (ERROR_PATH_NOT_FOUND).
std::optional<std::string> FileHostPath(LPCWSTR path);

// The read-only attribute of a host file: its owner may not write it. (The stand-in may run
// as root, where permissions would not stop a write; the calls refuse it themselves.)
bool FileModeIsReadOnly(mode_t mode);

// The folder part of a host path ("." for a bare name).
std::string FileHostFolder(const std::string& hostPath);

}  // namespace kelo::platform
