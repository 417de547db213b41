// The dialog manager: the default dialog procedure, keyboard navigation between controls
// (Tab, arrows in a group, Enter for the default button, Escape for Cancel) and EndDialog.
#include <algorithm>
#include <vector>

#include "win32/controls.h"
#include "window/builtin_classes.h"
#include "window/dialog_state.h"
#include "window/message_dispatch.h"
#include "window/message_queue.h"

namespace kelo::platform::window {
namespace {

// For these messages, the WM_CTLCOLOR range 0x0132 to 0x0138 included, a handled procedure's
// return value is the result itself; for all others the result comes from DWLP_MSGRESULT.
bool ReturnsResultDirectly(UINT message) {
  switch (message) {
    case WM_INITDIALOG:
    case 0x002E:  // WM_VKEYTOITEM
    case 0x002F:  // WM_CHARTOITEM
    case 0x0037:  // WM_QUERYDRAGICON
    case 0x0039:  // WM_COMPAREITEM
      return true;
    default: return message >= 0x0132 && message <= 0x0138;  // WM_CTLCOLOR*
  }
}

DWORD StyleOf(HWND hwnd) {
  std::lock_guard guard(WindowLock());
  auto window = WindowFind(hwnd);
  return window ? window->style : 0;
}

DWORD ExStyleOf(HWND hwnd) {
  std::lock_guard guard(WindowLock());
  auto window = WindowFind(hwnd);
  return window ? window->exStyle : 0;
}

// The controls of a dialog in tab order, the controls of nested control dialogs in place.
void CollectControls(HWND parent, std::vector<HWND>& controls) {
  // A visible child with WS_EX_CONTROLPARENT is replaced by its own controls, recursively; a
  // hidden one stays a single entry without its controls.
  for (HWND child : WindowChildren(parent)) {
    const DWORD style = StyleOf(child);
    if ((ExStyleOf(child) & WS_EX_CONTROLPARENT) && (style & WS_VISIBLE)) {
      CollectControls(child, controls);
    } else {
      controls.push_back(child);
    }
  }
}

bool TakesTab(HWND control) {
  const DWORD style = StyleOf(control);
  return (style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED) && WindowIsShown(control);
}

WORD DefaultButtonId(HWND dialog) {
  // The id is in the low word; without DC_HASDEFID in the high word there is no default, given as
  // 0.
  const LRESULT defId = WindowSend(dialog, DM_GETDEFID, 0, 0, true);
  return HIWORD(defId) == DC_HASDEFID ? LOWORD(defId) : 0;
}

// Finds a control by id anywhere inside the dialog, nested pages included.
HWND FindControl(HWND dialog, int id) {
  std::vector<HWND> controls;
  CollectControls(dialog, controls);
  for (HWND control : controls) {
    if (GetDlgCtrlID(control) == id) return control;
  }
  return nullptr;
}

// A disabled button gets no click. WM_COMMAND goes to the button's own parent, which may be a
// nested page; without a button it goes to the dialog with a null lParam, so IDCANCEL still
// arrives.
void PressButton(HWND dialog, int id) {
  HWND button = FindControl(dialog, id);
  if (button && !IsWindowEnabled(button)) return;
  HWND target = button ? GetParent(button) : dialog;
  WindowSend(target, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button), true);
}

}  // namespace

void DialogFocusControl(HWND control) {
  if (!control) return;
  // Only controls reporting DLGC_HASSETSEL, such as the edit class, get their whole text selected,
  // since an end of -1 runs to the end of the text.
  const LRESULT code = WindowSend(control, WM_GETDLGCODE, 0, 0, true);
  SetFocus(control);
  if (code & DLGC_HASSETSEL) WindowSend(control, EM_SETSEL, 0, -1, true);
}

HWND DialogNextTabItem(HWND dialog, HWND control, bool previous) {
  std::vector<HWND> controls;
  CollectControls(dialog, controls);
  if (controls.empty()) return nullptr;
  const size_t count = controls.size();
  auto at = std::find(controls.begin(), controls.end(), control);
  // A control not in the list starts the search from the far end, so the first step lands on an
  // end: forward from count - 1 wraps to 0, backward from 0 to count - 1.
  size_t start = at == controls.end() ? (previous ? 0 : count - 1) : static_cast<size_t>(at - controls.begin());
  // At most count steps, so the control itself comes last; null when no control takes Tab.
  for (size_t step = 1; step <= count; ++step) {
    const size_t index = previous ? (start + count - step) % count : (start + step) % count;
    if (TakesTab(controls[index])) return controls[index];
  }
  return nullptr;
}

HWND DialogNextGroupItem(HWND, HWND control, bool previous) {
  HWND parent = GetParent(control);
  if (!parent) return nullptr;
  const std::vector<HWND> siblings = WindowChildren(parent);
  auto at = std::find(siblings.begin(), siblings.end(), control);
  if (at == siblings.end()) return nullptr;
  // The group runs from the nearest sibling at or before the control with WS_GROUP, or the first
  // sibling, up to the next WS_GROUP sibling after it.
  size_t first = static_cast<size_t>(at - siblings.begin());
  while (first > 0 && !(StyleOf(siblings[first]) & WS_GROUP)) --first;
  size_t end = static_cast<size_t>(at - siblings.begin()) + 1;
  while (end < siblings.size() && !(StyleOf(siblings[end]) & WS_GROUP)) ++end;
  const size_t count = end - first;
  const size_t position = static_cast<size_t>(at - siblings.begin()) - first;
  // Example: WS_GROUP on siblings 2 and 5 and the control at 3 give first 2, end 5, count 3,
  // position 1; forward tries 4 then 2, backward 2 then 4, skipping hidden or disabled ones.
  for (size_t step = 1; step < count; ++step) {
    const size_t index = first + (previous ? (position + count - step) % count : (position + step) % count);
    const DWORD style = StyleOf(siblings[index]);
    if ((style & WS_VISIBLE) && !(style & WS_DISABLED)) return siblings[index];
  }
  return control;
}

LRESULT DialogDefaultProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool unicode) {
  DLGPROC procedure;
  {
    std::lock_guard guard(WindowLock());
    auto window = WindowFind(hwnd);
    if (!window) return 0;
    procedure = reinterpret_cast<DLGPROC>(WindowExtraGet(*window, DWLP_DLGPROC));
    LONG_PTR previous;
    // Cleared before every call, so a procedure that returns TRUE without setting it yields 0.
    WindowExtraSet(*window, DWLP_MSGRESULT, 0, &previous);
  }
  if (procedure) {
    const INT_PTR handled = procedure(hwnd, message, wParam, lParam);
    if (handled) {
      if (ReturnsResultDirectly(message)) return handled;
      std::lock_guard guard(WindowLock());
      // Looked up again since the procedure ran without the lock and may have destroyed the
      // window.
      auto window = WindowFind(hwnd);
      return window ? WindowExtraGet(*window, DWLP_MSGRESULT) : 0;
    }
  }
  DialogState* state = DialogStateOf(hwnd);
  switch (message) {
    case WM_CLOSE: PressButton(hwnd, IDCANCEL); return 0;
    case DM_GETDEFID: {
      // An id set by DM_SETDEFID wins; otherwise the first collected control reporting
      // DLGC_DEFPUSHBUTTON, and 0 when there is none.
      if (state && state->defaultId) return MAKELONG(state->defaultId, DC_HASDEFID);
      std::vector<HWND> controls;
      CollectControls(hwnd, controls);
      for (HWND control : controls) {
        if (WindowSend(control, WM_GETDLGCODE, 0, 0, true) & DLGC_DEFPUSHBUTTON) return MAKELONG(GetDlgCtrlID(control), DC_HASDEFID);
      }
      return 0;
    }
    case DM_SETDEFID: {
      if (!state) return FALSE;
      // The old default button gets the plain push style back before the new id is stored and its
      // button, if any, restyled.
      const WORD old = DefaultButtonId(hwnd);
      if (HWND button = old ? FindControl(hwnd, old) : nullptr) WindowSend(button, BM_SETSTYLE, BS_PUSHBUTTON, TRUE, true);
      state->defaultId = static_cast<WORD>(wParam);
      if (HWND button = FindControl(hwnd, static_cast<int>(wParam))) WindowSend(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE, true);
      return TRUE;
    }
    case WM_NEXTDLGCTL: {
      // A nonzero low word of lParam makes wParam the control itself; otherwise a nonzero wParam
      // means the previous tab item.
      HWND target = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam) : DialogNextTabItem(hwnd, GetFocus(), wParam != 0);
      DialogFocusControl(target);
      return 0;
    }
    case WM_SETFOCUS: {
      // The last focused control, but only while it is still a window; otherwise the first control
      // taking Tab.
      HWND target = state && state->lastFocus && IsWindow(state->lastFocus) ? state->lastFocus : DialogNextTabItem(hwnd, nullptr, false);
      if (target) DialogFocusControl(target);
      return 0;
    }
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_INITDIALOG:
    case WM_GETDLGCODE: return 0;
    default: return unicode ? DefWindowProcW(hwnd, message, wParam, lParam) : DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

LRESULT CALLBACK DialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  bool unicode = true;
  {
    std::lock_guard guard(WindowLock());
    if (auto window = WindowFind(hwnd)) unicode = window->unicode;
  }
  return DialogDefaultProcedure(hwnd, message, wParam, lParam, unicode);
}

bool DialogHandleMessage(HWND dialog, MSG& message) {
  // Messages outside the dialog are left to the caller; any other message is consumed, by the
  // rules below or by translating and dispatching it.
  if (!dialog || !message.hwnd || !WindowIsDescendant(dialog, message.hwnd)) return false;
  if (message.message == WM_KEYDOWN || message.message == WM_CHAR) {
    // The returned code tells which of the keys below the control keeps for itself;
    // DLGC_WANTALLKEYS keeps them all.
    const LRESULT code = WindowSend(message.hwnd, WM_GETDLGCODE, message.wParam, reinterpret_cast<LPARAM>(&message), true);
    const bool wantsAll = (code & DLGC_WANTALLKEYS) != 0;
    const WPARAM key = message.wParam;
    if (message.message == WM_KEYDOWN && !wantsAll) {
      if (key == VK_TAB && !(code & DLGC_WANTTAB)) {
        DialogFocusControl(DialogNextTabItem(dialog, GetFocus(), QueueCurrent()->shiftDown));
        return true;
      }
      if (key == VK_RETURN) {
        int id = 0;
        // Enter on a push button presses it; otherwise the default button, or IDOK without one.
        if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) id = GetDlgCtrlID(message.hwnd);
        if (!id) id = DefaultButtonId(dialog);
        PressButton(dialog, id ? id : IDOK);
        return true;
      }
      if (key == VK_ESCAPE) {
        PressButton(dialog, IDCANCEL);
        return true;
      }
      if ((key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) && !(code & DLGC_WANTARROWS)) {
        HWND next = DialogNextGroupItem(dialog, message.hwnd, key == VK_LEFT || key == VK_UP);
        // A radio button reached by an arrow is also clicked, so the arrow moves the group's
        // selection.
        if (next && next != message.hwnd) {
          SetFocus(next);
          if (WindowSend(next, WM_GETDLGCODE, 0, 0, true) & DLGC_RADIOBUTTON) WindowSend(next, BM_CLICK, 0, 0, true);
        }
        return true;
      }
    }
    // The WM_CHAR of a handled Enter, Escape or Tab is swallowed so the control never sees it.
    if (message.message == WM_CHAR && !wantsAll && (key == VK_RETURN || key == VK_ESCAPE || (key == VK_TAB && !(code & DLGC_WANTTAB)))) {
      return true;
    }
  }
  TranslateMessage(&message);
  DispatchMessageW(&message);
  return true;
}

}  // namespace kelo::platform::window
