// Copying a host file so that a reader of the target never sees half of it.
#pragma once

#include <string>

#include "win32/base.h"

namespace kelo::platform {

// Copies the contents, permissions (and so the read-only attribute) and modification time
// of `from` to a temporary file beside `to`, then puts it in place in one step. Returns the
// Win32 error: ERROR_FILE_EXISTS when `to` exists and failIfExists is set, ERROR_ACCESS_DENIED
// for a folder or a read-only target, ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND.
DWORD FileCopy(const std::string& from, const std::string& to, bool failIfExists);

}  // namespace kelo::platform
