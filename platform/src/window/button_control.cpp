// The button class: push buttons, check boxes, radio buttons and group boxes.
#include <algorithm>

#include "window/builtin_classes.h"
#include "window/control_support.h"

namespace kelo::platform::window {
namespace {

// Per-button state: check holds the BST_ value, pushed is true from a press until its release or a
// loss of focus, and image is the handle last set by BM_SETIMAGE.
class ButtonState : public ControlState {
 public:
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  HANDLE image = nullptr;
};

// The kind is the BS_TYPEMASK part of the style, read on each message so that a BM_SETSTYLE change
// takes effect at once.
DWORD KindOf(HWND hwnd) { return ControlStyle(hwnd) & BS_TYPEMASK; }

bool IsRadio(DWORD kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }
bool IsCheckBox(DWORD kind) { return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE; }

// The other auto radio buttons of the group lose their check when one is clicked.
void UncheckGroup(HWND button) {
  HWND parent = GetParent(button);
  const std::vector<HWND> siblings = WindowChildren(parent);
  auto at = std::find(siblings.begin(), siblings.end(), button);
  if (at == siblings.end()) return;
  // The group starts at the nearest sibling at or before the button that has WS_GROUP, or at the
  // first child, and ends before the next sibling with WS_GROUP.
  size_t first = static_cast<size_t>(at - siblings.begin());
  while (first > 0 && !(ControlStyle(siblings[first]) & WS_GROUP)) --first;
  for (size_t i = first; i < siblings.size(); ++i) {
    if (i > first && (ControlStyle(siblings[i]) & WS_GROUP)) break;
    // Only other auto radio buttons are touched, and BM_SETCHECK goes only to those not already
    // unchecked.
    if (siblings[i] == button || KindOf(siblings[i]) != BS_AUTORADIOBUTTON) continue;
    if (SendMessageW(siblings[i], BM_GETCHECK, 0, 0) != BST_UNCHECKED) SendMessageW(siblings[i], BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

// What a completed click does: auto buttons change their state, then the parent hears of it.
void Click(HWND hwnd, ButtonState& state) {
  const DWORD kind = KindOf(hwnd);
  if (kind == BS_AUTOCHECKBOX) {
    state.check = state.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
  } else if (kind == BS_AUTO3STATE) {
    // A three-state box cycles through unchecked, checked and indeterminate (0, 1, 2), then back
    // to 0.
    state.check = (state.check + 1) % 3;
  } else if (kind == BS_AUTORADIOBUTTON) {
    state.check = BST_CHECKED;
    UncheckGroup(hwnd);
  }
  ControlInvalidate(hwnd);
  NotifyCommand(hwnd, BN_CLICKED);
}

}  // namespace

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ButtonState* state = ControlStateOf<ButtonState>(hwnd);
  // A window without button state answers every message with 0 and never reaches DefWindowProcW.
  if (!state) return 0;
  const DWORD kind = KindOf(hwnd);
  switch (message) {
    case BM_GETCHECK: return IsRadio(kind) || IsCheckBox(kind) ? state->check : BST_UNCHECKED;
    case BM_SETCHECK:
      if (IsRadio(kind) || IsCheckBox(kind)) {
        // Only the low two bits are kept.
        state->check = static_cast<UINT>(wParam) & 3;
        ControlInvalidate(hwnd);
      }
      return 0;
    case BM_GETSTATE:
      return (IsRadio(kind) || IsCheckBox(kind) ? state->check : 0) | (state->pushed ? BST_PUSHED : 0) |
             (GetFocus() == hwnd ? BST_FOCUS : 0);
    case BM_SETSTATE:
      state->pushed = wParam != 0;
      ControlInvalidate(hwnd);
      return 0;
    case BM_SETSTYLE: {
      std::lock_guard guard(WindowLock());
      // The low 16 bits of the style are replaced under the window lock; the bits above, the WS_
      // ones, stay as they were.
      if (auto window = WindowFind(hwnd)) window->style = (window->style & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFFu);
      ControlInvalidate(hwnd);
      return 0;
    }
    case BM_SETIMAGE: {
      HANDLE previous = state->image;
      state->image = reinterpret_cast<HANDLE>(lParam);
      ControlInvalidate(hwnd);
      // Returns the previous image handle.
      return reinterpret_cast<LRESULT>(previous);
    }
    case BM_GETIMAGE: return reinterpret_cast<LRESULT>(state->image);
    case BM_CLICK:
      // As Windows does: the click arrives as a press and a release of the mouse button.
      if (!IsWindowEnabled(hwnd)) return 0;
      SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
      SendMessageW(hwnd, WM_LBUTTONUP, 0, 0);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (kind == BS_GROUPBOX || !IsWindowEnabled(hwnd)) return 0;  // a disabled window gets no mouse input
      SetFocus(hwnd);
      state->pushed = true;
      ControlInvalidate(hwnd);
      return 0;
    case WM_LBUTTONUP:
      // A release clicks only after a press on this button, so a release after a refused press or
      // after WM_KILLFOCUS does nothing.
      if (!state->pushed) return 0;
      state->pushed = false;
      Click(hwnd, *state);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && kind != BS_GROUPBOX) {
        state->pushed = true;
        ControlInvalidate(hwnd);
      }
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SPACE && state->pushed) {
        state->pushed = false;
        Click(hwnd, *state);
      }
      return 0;
    case WM_SETFOCUS:
      if (ControlStyle(hwnd) & BS_NOTIFY) NotifyCommand(hwnd, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      // Losing focus cancels a press, so a later mouse or space release clicks nothing.
      state->pushed = false;
      if (ControlStyle(hwnd) & BS_NOTIFY) NotifyCommand(hwnd, BN_KILLFOCUS);
      return 0;
    case WM_GETDLGCODE:
      if (kind == BS_GROUPBOX) return DLGC_STATIC;
      if (IsRadio(kind)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (kind == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      return DLGC_BUTTON;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace kelo::platform::window
