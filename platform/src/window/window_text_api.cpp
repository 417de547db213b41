// The exported window text calls, which send WM_SETTEXT and WM_GETTEXT as on Windows.
#include "window/message_dispatch.h"
#include "window/window_object.h"

using namespace kelo::platform::window;

extern "C" {

// A null string is sent as an empty one. The last argument of WindowSend marks the text as UTF-16
// here and as narrow in the A form.
KELO_IMPORT BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
  if (!WindowGet(hWnd)) return FALSE;
  return static_cast<BOOL>(WindowSend(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString ? lpString : u""), true));
}

KELO_IMPORT BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString) {
  if (!WindowGet(hWnd)) return FALSE;
  return static_cast<BOOL>(WindowSend(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString ? lpString : ""), false));
}

KELO_IMPORT int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
  // The buffer is terminated first, so an unknown handle leaves it empty. The procedure gets
  // nMaxCount as the buffer size, and its answer is returned as the count.
  if (!lpString || nMaxCount <= 0) return 0;
  lpString[0] = 0;
  if (!WindowGet(hWnd)) return 0;
  return static_cast<int>(WindowSend(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString), true));
}

KELO_IMPORT int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
  if (!lpString || nMaxCount <= 0) return 0;
  lpString[0] = 0;
  if (!WindowGet(hWnd)) return 0;
  return static_cast<int>(WindowSend(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString), false));
}

// The length is whatever the procedure answers for WM_GETTEXTLENGTH; an unknown handle gives 0.
KELO_IMPORT int WINAPI GetWindowTextLengthW(HWND hWnd) {
  if (!WindowGet(hWnd)) return 0;
  return static_cast<int>(WindowSend(hWnd, WM_GETTEXTLENGTH, 0, 0, true));
}

KELO_IMPORT int WINAPI GetWindowTextLengthA(HWND hWnd) {
  if (!WindowGet(hWnd)) return 0;
  return static_cast<int>(WindowSend(hWnd, WM_GETTEXTLENGTH, 0, 0, false));
}

}  // extern "C"
