// The combo box class as a drop-down list: a list of strings with one selected, shown in the
// box; CBN_SELCHANGE only when a person changes the selection.
#include "window/builtin_classes.h"
#include "window/control_support.h"
#include "window/item_list.h"

namespace kelo::platform::window {
namespace {

// A closed drop-down list is as high as a field with the dialog font; the height a template
// gives it is that of the list when dropped.
constexpr int kClosedHeight = 21;

class ComboState : public ControlState {
 public:
  ItemList items;
  int selection = -1;
  bool dropped = false;
};

void ShowSelection(HWND hwnd, const ComboState& state) {
  ControlSetTextQuietly(hwnd, state.items.Valid(state.selection) ? state.items.At(state.selection).text : u"");
}

// A pick from the dropped list: the list opens, the person clicks an item, the list closes.
void Pick(HWND hwnd, ComboState& state, int index) {
  if (!IsWindowEnabled(hwnd)) return;
  if (GetFocus() != hwnd) SetFocus(hwnd);
  state.dropped = true;
  NotifyCommand(hwnd, CBN_DROPDOWN);
  const bool changed = state.items.Valid(index) && index != state.selection;
  if (state.items.Valid(index)) {
    state.selection = index;
    ShowSelection(hwnd, state);
    NotifyCommand(hwnd, CBN_SELENDOK);
  }
  state.dropped = false;
  NotifyCommand(hwnd, CBN_CLOSEUP);
  if (changed) NotifyCommand(hwnd, CBN_SELCHANGE);
}

}  // namespace

LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ComboState* state = ControlStateOf<ComboState>(hwnd);
  if (!state) return 0;
  const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
  switch (message) {
    case CB_ADDSTRING: {
      const int at = state->items.Add(reinterpret_cast<const char16_t*>(lParam), (ControlStyle(hwnd) & CBS_SORT) != 0);
      if (state->selection >= at) ++state->selection;
      return at;
    }
    case CB_INSERTSTRING: {
      const int at = state->items.Insert(index, reinterpret_cast<const char16_t*>(lParam));
      if (at < 0) return CB_ERR;
      if (state->selection >= at) ++state->selection;
      return at;
    }
    case CB_DELETESTRING:
      if (!state->items.Remove(index)) return CB_ERR;
      if (state->selection == index) {
        state->selection = -1;
        ShowSelection(hwnd, *state);
      } else if (state->selection > index) {
        --state->selection;
      }
      return state->items.Count();
    case CB_RESETCONTENT:
      state->items.Clear();
      state->selection = -1;
      ShowSelection(hwnd, *state);
      return TRUE;
    case CB_GETCOUNT: return state->items.Count();
    case CB_SETCURSEL:
      // An index outside the list clears the selection and answers CB_ERR.
      state->selection = state->items.Valid(index) ? index : -1;
      ShowSelection(hwnd, *state);
      return state->items.Valid(index) ? index : CB_ERR;
    case CB_GETCURSEL: return state->selection;
    case CB_GETLBTEXT:
      if (!state->items.Valid(index) || !lParam) return CB_ERR;
      {
        const std::u16string& text = state->items.At(index).text;
        std::copy(text.begin(), text.end(), reinterpret_cast<char16_t*>(lParam));
        reinterpret_cast<char16_t*>(lParam)[text.size()] = 0;
        return static_cast<LRESULT>(text.size());
      }
    case CB_GETLBTEXTLEN: return state->items.Valid(index) ? static_cast<LRESULT>(state->items.At(index).text.size()) : CB_ERR;
    case CB_SETITEMDATA:
      if (!state->items.Valid(index)) return CB_ERR;
      state->items.At(index).data = lParam;
      return TRUE;
    case CB_GETITEMDATA: return state->items.Valid(index) ? state->items.At(index).data : CB_ERR;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
      if (!lParam) return CB_ERR;
      return state->items.Find(index, reinterpret_cast<const char16_t*>(lParam), message == CB_FINDSTRINGEXACT);
    case CB_SHOWDROPDOWN:
      if (state->dropped != (wParam != 0)) {
        state->dropped = wParam != 0;
        NotifyCommand(hwnd, state->dropped ? CBN_DROPDOWN : CBN_CLOSEUP);
      }
      return TRUE;
    case CB_GETDROPPEDSTATE: return state->dropped;
    case WM_CREATE: {
      std::lock_guard guard(WindowLock());
      if (auto window = WindowFind(hwnd)) window->rect.bottom = window->rect.top + kClosedHeight;
      return 0;
    }
    case kInputComboPick: Pick(hwnd, *state, index); return 0;
    case WM_SETFOCUS: NotifyCommand(hwnd, CBN_SETFOCUS); return 0;
    case WM_KILLFOCUS:
      if (state->dropped) {
        state->dropped = false;
        NotifyCommand(hwnd, CBN_CLOSEUP);
      }
      NotifyCommand(hwnd, CBN_KILLFOCUS);
      return 0;
    case WM_KEYDOWN: {
      // Arrows move the selection without opening the list, each move a selection change.
      int next = state->selection;
      if (wParam == VK_DOWN || wParam == VK_RIGHT) next = state->selection + 1;
      if (wParam == VK_UP || wParam == VK_LEFT) next = state->selection - 1;
      if (next != state->selection && state->items.Valid(next)) {
        state->selection = next;
        ShowSelection(hwnd, *state);
        NotifyCommand(hwnd, CBN_SELCHANGE);
      }
      return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETTEXT: return CB_ERR;  // a drop-down list shows only its selection
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace kelo::platform::window
