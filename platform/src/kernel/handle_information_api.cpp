// The exported handle flags: whether child processes inherit a handle.
#include "kernel/handle_table.h"
#include "win32/errors.h"
#include "win32/sync.h"

using namespace kelo::platform;

namespace {

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

extern "C" {

KELO_IMPORT BOOL WINAPI GetHandleInformation(HANDLE hObject, LPDWORD lpdwFlags) {
  bool inheritable = false;
  // The handle is checked before the output pointer, so an unknown handle reports
  // ERROR_INVALID_HANDLE even when lpdwFlags is null.
  if (!HandleTableInheritable(hObject, &inheritable)) return Fail(ERROR_INVALID_HANDLE);
  if (!lpdwFlags) return Fail(ERROR_INVALID_PARAMETER);
  *lpdwFlags = inheritable ? HANDLE_FLAG_INHERIT : 0;
  return TRUE;
}

KELO_IMPORT BOOL WINAPI SetHandleInformation(HANDLE hObject, DWORD dwMask, DWORD dwFlags) {
  // Any bit other than the two known flags is refused; protect-from-close is recognised but not
  // supported.
  if (dwMask & ~static_cast<DWORD>(HANDLE_FLAG_INHERIT | HANDLE_FLAG_PROTECT_FROM_CLOSE)) return Fail(ERROR_INVALID_PARAMETER);
  if (dwMask & HANDLE_FLAG_PROTECT_FROM_CLOSE) return Fail(ERROR_NOT_SUPPORTED);
  bool known;
  if (dwMask & HANDLE_FLAG_INHERIT) {
    known = HandleTableSetInheritable(hObject, (dwFlags & HANDLE_FLAG_INHERIT) != 0);
  } else {
    // With no inherit bit in the mask nothing changes, yet the handle must still be known for the
    // call to succeed.
    bool unchanged;
    known = HandleTableInheritable(hObject, &unchanged);
  }
  return known ? TRUE : Fail(ERROR_INVALID_HANDLE);
}

}  // extern "C"
