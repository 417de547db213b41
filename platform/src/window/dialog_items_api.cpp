// The exported calls on a dialog's controls by id.
#include <cstdlib>
#include <string>

#include "win32/controls.h"
#include "window/message_dispatch.h"
#include "window/window_object.h"

using namespace kelo::platform;
using namespace kelo::platform::window;

namespace {

// The integer of a control's text as GetDlgItemInt reads it: blanks, an optional minus for a
// signed number, decimal digits and nothing after them.
bool ParseInteger(const std::u16string& text, bool isSigned, UINT* value) {
  // Worked cases: "  42" gives 42. Signed "-2147483648" reaches magnitude 0x80000000, passes both
  // limits and yields 0x80000000. Signed "2147483648" fails the positive limit. Unsigned
  // "4294967296" fails inside the loop. Blanks alone, a lone minus and "12a" all fail. Only the
  // space character counts as a blank.
  size_t at = 0;
  while (at < text.size() && text[at] == u' ') ++at;
  bool negative = false;
  if (isSigned && at < text.size() && text[at] == u'-') {
    negative = true;
    ++at;
  }
  if (at >= text.size()) return false;
  uint64_t magnitude = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < u'0' || text[at] > u'9') return false;
    magnitude = magnitude * 10 + static_cast<uint64_t>(text[at] - u'0');
    // The limit is checked after each digit, so the 64-bit magnitude never grows far past it. A
    // signed number may reach 0x80000000 here because that is the magnitude of the most negative
    // int.
    if (magnitude > (isSigned ? 0x80000000ull : 0xFFFFFFFFull)) return false;
  }
  if (isSigned && !negative && magnitude > 0x7FFFFFFF) return false;
  *value = negative ? static_cast<UINT>(-static_cast<int64_t>(magnitude)) : static_cast<UINT>(magnitude);
  return true;
}

}  // namespace

extern "C" {

KELO_IMPORT HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem) {
  // The first child whose id matches is returned. The lock is held only while each child's record
  // is read.
  for (HWND child : WindowChildren(hDlg)) {
    std::lock_guard guard(WindowLock());
    auto window = WindowFind(child);
    if (window && static_cast<int>(window->id) == nIDDlgItem) return child;
  }
  // The error code tells a bad dialog handle apart from an id that no child has.
  SetLastError(WindowFind(hDlg) ? ERROR_CONTROL_ID_NOT_FOUND : ERROR_INVALID_WINDOW_HANDLE);
  return nullptr;
}

KELO_IMPORT int WINAPI GetDlgCtrlID(HWND hWnd) {
  std::lock_guard guard(WindowLock());
  auto window = WindowGet(hWnd);
  return window ? static_cast<int>(window->id) : 0;
}

KELO_IMPORT BOOL WINAPI SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString) {
  return SetWindowTextW(GetDlgItem(hDlg, nIDDlgItem), lpString);
}
KELO_IMPORT BOOL WINAPI SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString) {
  return SetWindowTextA(GetDlgItem(hDlg, nIDDlgItem), lpString);
}

KELO_IMPORT UINT WINAPI GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax) {
  // The buffer is emptied before the window-text call, so it starts as an empty string.
  if (lpString && cchMax > 0) lpString[0] = 0;
  return static_cast<UINT>(GetWindowTextW(GetDlgItem(hDlg, nIDDlgItem), lpString, cchMax));
}

KELO_IMPORT UINT WINAPI GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax) {
  if (lpString && cchMax > 0) lpString[0] = 0;
  return static_cast<UINT>(GetWindowTextA(GetDlgItem(hDlg, nIDDlgItem), lpString, cchMax));
}

KELO_IMPORT BOOL WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
  // Signed values are printed through int, so 0xFFFFFFFF becomes "-1". The digits are plain ASCII,
  // which lets the ANSI setter carry them.
  const std::string text = bSigned ? std::to_string(static_cast<int>(uValue)) : std::to_string(uValue);
  return SetDlgItemTextA(hDlg, nIDDlgItem, text.c_str());
}

KELO_IMPORT UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned) {
  if (lpTranslated) *lpTranslated = FALSE;
  HWND control = GetDlgItem(hDlg, nIDDlgItem);
  if (!control) return 0;
  const int length = GetWindowTextLengthW(control);
  // One extra character is allocated for the terminator. The string is then cut to the count
  // actually copied.
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), length + 1)));
  UINT value = 0;
  // Text that fails to parse answers 0 with *lpTranslated still FALSE. Only that flag tells a real
  // 0 from a failure.
  if (!ParseInteger(text, bSigned != FALSE, &value)) return 0;
  if (lpTranslated) *lpTranslated = TRUE;
  return value;
}

KELO_IMPORT BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
  HWND button = GetDlgItem(hDlg, nIDButton);
  if (!button) return FALSE;
  SendMessageW(button, BM_SETCHECK, uCheck, 0);
  return TRUE;
}

KELO_IMPORT UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton) {
  HWND button = GetDlgItem(hDlg, nIDButton);
  return button ? static_cast<UINT>(SendMessageW(button, BM_GETCHECK, 0, 0)) : 0;
}

KELO_IMPORT BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  // Every id in the inclusive range is visited, and ids without a control are skipped. The call
  // answers TRUE even when no control exists or the range is empty.
  for (int id = nIDFirstButton; id <= nIDLastButton; ++id) {
    if (HWND button = GetDlgItem(hDlg, id)) SendMessageW(button, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

KELO_IMPORT LRESULT WINAPI SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
  HWND control = GetDlgItem(hDlg, nIDDlgItem);
  // A missing control answers 0, the same value a control itself may answer.
  return control ? SendMessageW(control, Msg, wParam, lParam) : 0;
}

KELO_IMPORT LRESULT WINAPI SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
  HWND control = GetDlgItem(hDlg, nIDDlgItem);
  return control ? SendMessageA(control, Msg, wParam, lParam) : 0;
}

}  // extern "C"
