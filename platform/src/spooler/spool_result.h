// How the spooler calls report failure: the thread's last error and a false result.
#pragma once

#include "win32/errors.h"

namespace kelo::platform {

inline BOOL SpoolFail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// For the calls that answer with a handle.
inline HANDLE SpoolFailHandle(DWORD error) {
  SetLastError(error);
  return nullptr;
}

}  // namespace kelo::platform
