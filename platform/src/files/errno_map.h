// Host errno values as the Win32 errors the file calls report.
#pragma once

#include <string>

#include "win32/base.h"

namespace kelo::platform {

DWORD ErrnoToWin32(int error);

// As ErrnoToWin32, telling a missing file (its folder exists) from a missing folder.
DWORD ErrnoToWin32ForPath(int error, const std::string& hostPath);

}  // namespace kelo::platform
