// The up-down class: two arrows that step a position within a range, optionally shown in a
// buddy window. A click asks the parent first (UDN_DELTAPOS, which may refuse), then moves
// the position and reports it with WM_VSCROLL (WM_HSCROLL for a horizontal control).
#include <algorithm>
#include <string>

#include "window/builtin_classes.h"
#include "window/control_support.h"

namespace kelo::platform::window {
namespace {

// Scroll codes for the two reports Click sends to the parent.
constexpr WORD kScrollThumbPosition = 4;  // SB_THUMBPOSITION
constexpr WORD kScrollEnd = 8;            // SB_ENDSCROLL

// Per-window state; the range may run either way, so every bound check goes through the lower and
// the higher of minimum and maximum.
class UpDownState : public ControlState {
 public:
  // Windows' default range runs from 100 down to 0: the up arrow lowers the number.
  int minimum = 100;
  int maximum = 0;
  int position = 0;
  HWND buddy = nullptr;
};

// With the default 100..0, 120 becomes 100 and -5 becomes 0.
int Clamp(const UpDownState& state, int value) {
  return std::clamp(value, std::min(state.minimum, state.maximum), std::max(state.minimum, state.maximum));
}

void ShowInBuddy(HWND hwnd, const UpDownState& state) {
  // Only with UDS_SETBUDDYINT is the position written, as plain decimal without thousands
  // separators.
  if (!state.buddy || !(ControlStyle(hwnd) & UDS_SETBUDDYINT)) return;
  const std::string text = std::to_string(state.position);
  SendMessageA(state.buddy, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// The buddy's number, when the control shows its position there.
bool ReadBuddy(HWND hwnd, UpDownState& state) {
  // With no buddy number to read there is nothing to fail, so the stored position stands and the
  // read counts as good.
  if (!state.buddy || !(ControlStyle(hwnd) & UDS_SETBUDDYINT)) return true;
  const std::u16string text = ControlText(state.buddy);
  // Empty text, a lone "-", or any character other than digits (and commas, unless
  // UDS_NOTHOUSANDS) fails and keeps the stored position; "1,250" reads as 1250.
  if (text.empty()) return false;
  int value = 0;
  size_t at = 0;
  const bool negative = text[0] == u'-';
  if (negative) ++at;
  if (at >= text.size()) return false;
  for (; at < text.size(); ++at) {
    if (text[at] == u',' && !(ControlStyle(hwnd) & UDS_NOTHOUSANDS)) continue;
    if (text[at] < u'0' || text[at] > u'9') return false;
    value = value * 10 + (text[at] - u'0');
  }
  state.position = negative ? -value : value;
  return true;
}

void Click(HWND hwnd, UpDownState& state, bool up) {
  if (!IsWindowEnabled(hwnd)) return;
  // The buddy's text is read first, so a number typed there is what the click steps from; a failed
  // read keeps the stored position.
  ReadBuddy(hwnd, state);
  // The up arrow moves toward the maximum, whichever way the range runs.
  const int delta = (up ? 1 : -1) * (state.maximum >= state.minimum ? 1 : -1);
  NMUPDOWN notice{};
  notice.iPos = state.position;
  notice.iDelta = delta;
  // The parent may change iDelta before answering; a nonzero answer cancels the click, with no
  // scroll message at all.
  if (NotifyParent(hwnd, notice.hdr, UDN_DELTAPOS)) return;
  int next = state.position + notice.iDelta;
  const int low = std::min(state.minimum, state.maximum);
  const int high = std::max(state.minimum, state.maximum);
  if (ControlStyle(hwnd) & UDS_WRAP) {
    // With UDS_WRAP, stepping past one end lands on the other: in 0..10, 10 + 1 becomes 0.
    if (next > high) next = low;
    if (next < low) next = high;
  }
  next = Clamp(state, next);
  HWND parent = GetParent(hwnd);
  const UINT scroll = (ControlStyle(hwnd) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
  // When the position is unchanged, e.g. at an end without wrap, the buddy and the thumb-position
  // report are skipped, but SB_ENDSCROLL is still sent.
  if (next != state.position) {
    state.position = next;
    ShowInBuddy(hwnd, state);
    // The position travels in the high word, cut to 16 bits.
    if (parent) WindowSend(parent, scroll, MAKEWPARAM(kScrollThumbPosition, static_cast<WORD>(next)), reinterpret_cast<LPARAM>(hwnd), true);
  }
  if (parent) WindowSend(parent, scroll, MAKEWPARAM(kScrollEnd, static_cast<WORD>(state.position)), reinterpret_cast<LPARAM>(hwnd), true);
}

}  // namespace

LRESULT CALLBACK UpDownProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  UpDownState* state = ControlStateOf<UpDownState>(hwnd);
  if (!state) return 0;
  switch (message) {
    case WM_CREATE:
      // UDS_AUTOBUDDY takes the window just before this one in z-order as the buddy.
      if (ControlStyle(hwnd) & UDS_AUTOBUDDY) state->buddy = GetWindow(hwnd, GW_HWNDPREV);
      return 0;
    case UDM_SETRANGE:
      // The maximum is in the low word and the minimum in the high, each signed, and UDM_GETRANGE
      // packs them the same way; neither range message moves the current position.
      state->maximum = static_cast<SHORT>(LOWORD(lParam));
      state->minimum = static_cast<SHORT>(HIWORD(lParam));
      return 0;
    case UDM_GETRANGE: return MAKELONG(static_cast<SHORT>(state->maximum), static_cast<SHORT>(state->minimum));
    case UDM_SETRANGE32:
      state->minimum = static_cast<int>(wParam);
      state->maximum = static_cast<int>(lParam);
      return 0;
    case UDM_GETRANGE32:
      if (wParam) *reinterpret_cast<int*>(wParam) = state->minimum;
      if (lParam) *reinterpret_cast<int*>(lParam) = state->maximum;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      const int previous = state->position;
      const int wanted = message == UDM_SETPOS ? static_cast<SHORT>(LOWORD(lParam)) : static_cast<int>(lParam);
      state->position = Clamp(*state, wanted);
      ShowInBuddy(hwnd, *state);
      return previous;
    }
    case UDM_GETPOS: {
      const bool ok = ReadBuddy(hwnd, *state);
      // The high word is 1 when the buddy's text could not be read, and the low word is then the
      // last stored position.
      return MAKELONG(static_cast<SHORT>(state->position), ok ? 0 : 1);
    }
    case UDM_GETPOS32: {
      const bool ok = ReadBuddy(hwnd, *state);
      // The BOOL at lParam receives TRUE when the buddy's text could not be read.
      if (lParam) *reinterpret_cast<BOOL*>(lParam) = ok ? FALSE : TRUE;
      return state->position;
    }
    case UDM_SETBUDDY: {
      HWND previous = state->buddy;
      // The new buddy is not given the current position until the next move.
      state->buddy = reinterpret_cast<HWND>(wParam);
      return reinterpret_cast<LRESULT>(previous);
    }
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(state->buddy);
    case kInputUpDownClick: Click(hwnd, *state, wParam != 0); return 0;
    case WM_KEYDOWN:
      // With UDS_ARROWKEYS the Up and Down keys act exactly like clicks on the arrows.
      if ((ControlStyle(hwnd) & UDS_ARROWKEYS) && (wParam == VK_UP || wParam == VK_DOWN)) Click(hwnd, *state, wParam == VK_UP);
      return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace kelo::platform::window
