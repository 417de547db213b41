// The common controls' start-up call and the stock cursor values. The control classes of the
// headless system exist in every process, so initialising them only checks the request.
#include "win32/controls.h"
#include "win32/errors.h"

namespace {
constexpr DWORD kResourceNameNotFound = 1814;  // ERROR_RESOURCE_NAME_NOT_FOUND
}  // namespace

extern "C" {

KELO_IMPORT BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) {
  if (!picce || picce->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

KELO_IMPORT VOID WINAPI InitCommonControls(void) {}

// A stock cursor is its own number, as the values of IDC_* stand for the system's shapes;
// the headless system draws no cursor.
KELO_IMPORT HCURSOR WINAPI LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) {
  if (hInstance || !IS_INTRESOURCE(lpCursorName)) {
    SetLastError(kResourceNameNotFound);
    return nullptr;
  }
  return reinterpret_cast<HCURSOR>(const_cast<LPWSTR>(lpCursorName));
}

KELO_IMPORT HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName) {
  return LoadCursorW(hInstance, reinterpret_cast<LPCWSTR>(lpCursorName));
}

KELO_IMPORT HCURSOR WINAPI SetCursor(HCURSOR hCursor) {
  static thread_local HCURSOR current = nullptr;
  HCURSOR previous = current;
  current = hCursor;
  return previous;
}

}  // extern "C"
