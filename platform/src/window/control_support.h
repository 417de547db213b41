// What the built-in controls share: their state, their notifications to the parent, their
// styles and the input messages by which the scripted user's mouse actions reach them.
#pragma once

#include <string>

#include "win32/controls.h"
#include "window/message_dispatch.h"
#include "window/window_object.h"

namespace kelo::platform::window {

// The control's state, made on first use. Only the control's thread calls this.
template <typename State>
State* ControlStateOf(HWND hwnd) {
  std::lock_guard guard(WindowLock());
  auto window = WindowFind(hwnd);
  if (!window) return nullptr;
  if (!window->control) window->control = std::make_unique<State>();
  return dynamic_cast<State*>(window->control.get());
}

DWORD ControlStyle(HWND hwnd);
std::u16string ControlText(HWND hwnd);
void ControlSetTextQuietly(HWND hwnd, std::u16string text);  // the window text, without messages
void ControlInvalidate(HWND hwnd);

// WM_COMMAND with the control's id and a notification code, to its parent.
void NotifyCommand(HWND control, WORD code);
// WM_NOTIFY to the parent; fills the header's sender fields and returns the parent's answer.
LRESULT NotifyParent(HWND control, NMHDR& header, UINT code);
// Whether the parent takes Unicode notifications (WM_NOTIFYFORMAT).
bool ParentWantsUnicode(HWND control);

// The mouse actions of a person on the parts of a control that the headless system does not
// make windows of (a drop-down list, a trackbar's channel and thumb, an up-down's arrows,
// list view rows, tabs). Each makes the control react exactly as that mouse action makes it
// react on Windows, with the same notifications in the same order.
enum ControlInput : UINT {
  kInputComboPick = WM_USER + 0x7F00,      // wParam: the item to pick from the dropped list
  kInputTrackbarPage = WM_USER + 0x7F01,   // wParam: 1 to click the channel past the thumb, 0 before it
  kInputTrackbarDrag = WM_USER + 0x7F02,   // wParam: the position to drag the thumb to
  kInputUpDownClick = WM_USER + 0x7F03,    // wParam: 1 for the up (or right) arrow, 0 for the other
  kInputListViewClick = WM_USER + 0x7F04,  // wParam: the item, or -1 for the empty part; lParam: a ListViewClick
  kInputTabClick = WM_USER + 0x7F05,       // wParam: the tab
};

enum ListViewClick : LPARAM { kLeftClick = 0, kLeftDoubleClick = 1, kRightClick = 2, kRightDoubleClick = 3 };

}  // namespace kelo::platform::window
