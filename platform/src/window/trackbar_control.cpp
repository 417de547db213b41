// The trackbar class: a position in a range with a line and a page size and tick marks.
// Programs move it silently; a person's moves reach the parent as WM_HSCROLL (WM_VSCROLL for
// a vertical bar) with the TB_* code, the position moved first.
#include <algorithm>
#include <set>

#include "window/builtin_classes.h"
#include "window/control_support.h"

namespace kelo::platform::window {
namespace {

// Virtual-key codes handled by WM_KEYDOWN below.
constexpr WPARAM kPageUpKey = 0x21;
constexpr WPARAM kPageDownKey = 0x22;
constexpr WPARAM kEndKey = 0x23;
constexpr WPARAM kHomeKey = 0x24;

// Per-window state: after every change position lies within minimum..max(minimum, maximum), and
// ticks holds only marks strictly inside the range.
class TrackbarState : public ControlState {
 public:
  LONG minimum = 0;
  LONG maximum = 100;
  LONG position = 0;
  LONG lineSize = 1;
  LONG pageSize = 20;  // a fifth of the range until set
  // Once TBM_SETPAGESIZE is used, range changes stop recomputing pageSize.
  bool pageSizeSet = false;
  LONG tickFrequency = 1;
  std::set<LONG> ticks;
  // Set when a key moved the thumb, so the matching WM_KEYUP sends TB_ENDTRACK once.
  bool keyMoved = false;
};

// When maximum is below minimum the range collapses onto minimum: with 50..10, every value becomes
// 50.
LONG Clamp(const TrackbarState& state, LONG value) { return std::clamp(value, state.minimum, std::max(state.minimum, state.maximum)); }

void RangeChanged(TrackbarState& state) {
  // The default page is a fifth of the span, at least 1: 0..100 gives 20, 0..3 gives 1.
  if (!state.pageSizeSet) state.pageSize = std::max<LONG>(1, (state.maximum - state.minimum) / 5);
  state.position = Clamp(state, state.position);
  // Marks at or beyond the new ends are dropped.
  std::erase_if(state.ticks, [&](LONG tick) { return tick <= state.minimum || tick >= state.maximum; });
}

void Scroll(HWND hwnd, WORD code, LONG position) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  const UINT message = (ControlStyle(hwnd) & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
  // Only the thumb codes carry the position, cut to 16 bits; every other code carries 0.
  const WORD carried = code == TB_THUMBTRACK || code == TB_THUMBPOSITION ? static_cast<WORD>(position) : 0;
  WindowSend(parent, message, MAKEWPARAM(code, carried), reinterpret_cast<LPARAM>(hwnd), true);
}

// Used by keys and channel clicks: clamps, redraws, then reports the new position to the parent at
// once.
void MoveBy(HWND hwnd, TrackbarState& state, WORD code, LONG target) {
  state.position = Clamp(state, target);
  ControlInvalidate(hwnd);
  Scroll(hwnd, code, state.position);
}

}  // namespace

LRESULT CALLBACK TrackbarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  TrackbarState* state = ControlStateOf<TrackbarState>(hwnd);
  if (!state) return 0;
  const auto value = static_cast<LONG>(lParam);
  switch (message) {
    case TBM_GETPOS: return state->position;
    case TBM_GETRANGEMIN: return state->minimum;
    case TBM_GETRANGEMAX: return state->maximum;
    case TBM_SETPOS:
      state->position = Clamp(*state, value);
      ControlInvalidate(hwnd);
      return 0;
    case TBM_SETRANGE:
      // The low word is the minimum and the high word the maximum, each signed: lParam 0x0064FFF6
      // gives -10..100.
      state->minimum = static_cast<SHORT>(LOWORD(lParam));
      state->maximum = static_cast<SHORT>(HIWORD(lParam));
      RangeChanged(*state);
      ControlInvalidate(hwnd);
      return 0;
    case TBM_SETRANGEMIN:
      state->minimum = value;
      RangeChanged(*state);
      ControlInvalidate(hwnd);
      return 0;
    case TBM_SETRANGEMAX:
      state->maximum = value;
      RangeChanged(*state);
      ControlInvalidate(hwnd);
      return 0;
    case TBM_SETTIC:
      // Marks on either end are refused, since the ends are always counted.
      if (value <= state->minimum || value >= state->maximum) return FALSE;
      state->ticks.insert(value);
      ControlInvalidate(hwnd);
      return TRUE;
    case TBM_GETTIC: {
      // The index runs over the marks in ascending order; past the last one the answer is -1.
      if (wParam >= state->ticks.size()) return -1;
      auto at = state->ticks.begin();
      std::advance(at, static_cast<std::ptrdiff_t>(wParam));
      return *at;
    }
    case TBM_CLEARTICS:
      state->ticks.clear();
      ControlInvalidate(hwnd);
      return 0;
    case TBM_SETTICFREQ:
      state->tickFrequency = std::max<LONG>(1, static_cast<LONG>(wParam));
      ControlInvalidate(hwnd);
      return 0;
    case TBM_GETNUMTICS: {
      // The two ends and the marks between them.
      if (ControlStyle(hwnd) & TBS_NOTICKS) return 0;
      // span / frequency + 1, plus one more when the span is not a multiple: 0..100 at frequency
      // 30 gives 3 + 1 + 1 = 5 (0, 30, 60, 90, 100). Without TBS_AUTOTICKS it is the set marks
      // plus the two ends.
      if (ControlStyle(hwnd) & TBS_AUTOTICKS)
        return (state->maximum - state->minimum) / state->tickFrequency + 1 +
               ((state->maximum - state->minimum) % state->tickFrequency ? 1 : 0);
      return static_cast<LRESULT>(state->ticks.size()) + 2;
    }
    case TBM_SETPAGESIZE: {
      const LONG previous = state->pageSize;
      // The page size is taken as given, without clamping the position or redrawing.
      state->pageSize = value;
      state->pageSizeSet = true;
      return previous;
    }
    case TBM_GETPAGESIZE: return state->pageSize;
    case TBM_SETLINESIZE: {
      const LONG previous = state->lineSize;
      state->lineSize = value;
      return previous;
    }
    case TBM_GETLINESIZE: return state->lineSize;
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_LEFT:
        // Left and Up lower the position by a line and Right and Down raise it, each reported to
        // the parent straight away.
        case VK_UP: MoveBy(hwnd, *state, TB_LINEUP, state->position - state->lineSize); break;
        case VK_RIGHT:
        case VK_DOWN: MoveBy(hwnd, *state, TB_LINEDOWN, state->position + state->lineSize); break;
        case kPageUpKey: MoveBy(hwnd, *state, TB_PAGEUP, state->position - state->pageSize); break;
        case kPageDownKey: MoveBy(hwnd, *state, TB_PAGEDOWN, state->position + state->pageSize); break;
        case kHomeKey: MoveBy(hwnd, *state, TB_TOP, state->minimum); break;
        case kEndKey: MoveBy(hwnd, *state, TB_BOTTOM, state->maximum); break;
        // Other keys return without setting keyMoved, so their key-up sends nothing.
        default: return 0;
      }
      state->keyMoved = true;
      return 0;
    case WM_KEYUP:
      if (state->keyMoved) {
        state->keyMoved = false;
        Scroll(hwnd, TB_ENDTRACK, state->position);
      }
      return 0;
    case kInputTrackbarPage:
      // A click on the channel: one page toward the click, then the release ends the track.
      if (!IsWindowEnabled(hwnd)) return 0;
      SetFocus(hwnd);
      if (wParam) {
        MoveBy(hwnd, *state, TB_PAGEDOWN, state->position + state->pageSize);
      } else {
        MoveBy(hwnd, *state, TB_PAGEUP, state->position - state->pageSize);
      }
      // A channel click ends its track at once, after its single page move.
      Scroll(hwnd, TB_ENDTRACK, state->position);
      return 0;
    case kInputTrackbarDrag: {
      // The thumb dragged step by step to the target: a track message per position passed,
      // then the final position and the end of the track on release.
      if (!IsWindowEnabled(hwnd)) return 0;
      SetFocus(hwnd);
      const LONG target = Clamp(*state, static_cast<LONG>(static_cast<INT_PTR>(wParam)));
      // One step per unit: a drag from 10 to 13 sends TB_THUMBTRACK at 11, 12 and 13, then
      // TB_THUMBPOSITION and TB_ENDTRACK at 13; a drag to the current position sends only those
      // last two.
      while (state->position != target) {
        state->position += target > state->position ? 1 : -1;
        ControlInvalidate(hwnd);
        Scroll(hwnd, TB_THUMBTRACK, state->position);
      }
      Scroll(hwnd, TB_THUMBPOSITION, state->position);
      Scroll(hwnd, TB_ENDTRACK, state->position);
      return 0;
    }
    case WM_LBUTTONDOWN:
      // A press only takes the focus; thumb and channel moves arrive as their own input messages.
      if (IsWindowEnabled(hwnd)) SetFocus(hwnd);
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace kelo::platform::window
