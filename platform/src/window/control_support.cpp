/*
 * Helpers shared by the built-in controls. The style, text and invalidate helpers read or change
 * the control's window record under the window lock, and quietly do nothing, or answer 0 or an
 * empty string, for an unknown handle. The notification helpers send to the parent through
 * WindowSend. Without a parent they send nothing and answer 0, or answer Unicode. Setting text
 * here only stores it and marks the window for painting.
 */
#include "window/control_support.h"

namespace kelo::platform::window {

DWORD ControlStyle(HWND hwnd) {
  std::lock_guard guard(WindowLock());
  auto window = WindowFind(hwnd);
  return window ? window->style : 0;
}

std::u16string ControlText(HWND hwnd) {
  std::lock_guard guard(WindowLock());
  auto window = WindowFind(hwnd);
  return window ? window->text : std::u16string();
}

void ControlSetTextQuietly(HWND hwnd, std::u16string text) {
  std::lock_guard guard(WindowLock());
  auto window = WindowFind(hwnd);
  if (!window) return;
  window->text = std::move(text);
  window->needsPaint = true;
}

void ControlInvalidate(HWND hwnd) {
  std::lock_guard guard(WindowLock());
  if (auto window = WindowFind(hwnd)) window->needsPaint = true;
}

void NotifyCommand(HWND control, WORD code) {
  HWND parent = GetParent(control);
  if (!parent) return;
  WindowSend(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control), true);
}

LRESULT NotifyParent(HWND control, NMHDR& header, UINT code) {
  HWND parent = GetParent(control);
  if (!parent) return 0;
  header.hwndFrom = control;
  header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
  header.code = code;
  return WindowSend(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header), true);
}

bool ParentWantsUnicode(HWND control) {
  HWND parent = GetParent(control);
  if (!parent) return true;
  // Any answer other than NFR_ANSI counts as Unicode, including 0 from a parent that does not
  // handle the query.
  return WindowSend(parent, WM_NOTIFYFORMAT, reinterpret_cast<WPARAM>(control), NF_QUERY, true) != NFR_ANSI;
}

}  // namespace kelo::platform::window
