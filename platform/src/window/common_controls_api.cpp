// The common controls' start-up call and the cursor. The control classes of the headless
// system exist in every process, so initialising them only checks the request; no cursor
// is drawn, the current one is only remembered.
#include "win32/controls.h"
#include "win32/errors.h"

extern "C" {

KELO_IMPORT BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) {
  if (!picce || picce->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

KELO_IMPORT VOID WINAPI InitCommonControls(void) {}

KELO_IMPORT HCURSOR WINAPI SetCursor(HCURSOR hCursor) {
  static thread_local HCURSOR current = nullptr;
  HCURSOR previous = current;
  current = hCursor;
  return previous;
}

}  // extern "C"
