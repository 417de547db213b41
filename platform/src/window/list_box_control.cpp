// The list box class: a list of strings, one of which may be selected.
#include "window/builtin_classes.h"
#include "window/control_support.h"
#include "window/item_list.h"

namespace kelo::platform::window {
namespace {

// Per-window state reached through ControlStateOf. selection is an item index, or -1 for none. top
// is the index last set by LB_SETTOPINDEX.
class ListBoxState : public ControlState {
 public:
  ItemList items;
  int selection = -1;
  int top = 0;
};

}  // namespace

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ListBoxState* state = ControlStateOf<ListBoxState>(hwnd);
  if (!state) return 0;
  // wParam goes through INT_PTR first, so a -1 passed as WPARAM arrives as -1 rather than as a
  // huge unsigned value.
  const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
  switch (message) {
    case LB_ADDSTRING: {
      // Sorted placement applies only under the LBS_SORT style; without it the string goes at the
      // end.
      const int at = state->items.Add(reinterpret_cast<const char16_t*>(lParam), (ControlStyle(hwnd) & LBS_SORT) != 0);
      // An item landing at or before the selected one pushes it down, so the selection keeps
      // naming the same string: with selection 2 and a new item at 1, selection becomes 3. With no
      // selection, -1 never matches.
      if (state->selection >= at) ++state->selection;
      ControlInvalidate(hwnd);
      return at;
    }
    case LB_INSERTSTRING: {
      const int at = state->items.Insert(index, reinterpret_cast<const char16_t*>(lParam));
      if (at < 0) return LB_ERR;
      if (state->selection >= at) ++state->selection;
      ControlInvalidate(hwnd);
      return at;
    }
    case LB_DELETESTRING:
      if (!state->items.Remove(index)) return LB_ERR;
      // Deleting the selected item clears the selection, and deleting one above it moves the
      // selection up by one. The reply is the number of items left.
      if (state->selection == index) state->selection = -1;
      if (state->selection > index) --state->selection;
      ControlInvalidate(hwnd);
      return state->items.Count();
    case LB_RESETCONTENT:
      state->items.Clear();
      state->selection = -1;
      state->top = 0;
      ControlInvalidate(hwnd);
      return 0;
    case LB_GETCOUNT: return state->items.Count();
    case LB_SETCURSEL:
      // An out-of-range index, -1 included, clears the selection. Only a valid index is echoed
      // back; anything else gives LB_ERR.
      state->selection = state->items.Valid(index) ? index : -1;
      ControlInvalidate(hwnd);
      return state->items.Valid(index) ? index : LB_ERR;
    case LB_GETCURSEL: return state->selection;
    case LB_GETTEXT:
      if (!state->items.Valid(index) || !lParam) return LB_ERR;
      {
        const std::u16string& text = state->items.At(index).text;
        std::copy(text.begin(), text.end(), reinterpret_cast<char16_t*>(lParam));
        reinterpret_cast<char16_t*>(lParam)[text.size()] = 0;
        return static_cast<LRESULT>(text.size());
      }
    case LB_GETTEXTLEN: return state->items.Valid(index) ? static_cast<LRESULT>(state->items.At(index).text.size()) : LB_ERR;
    case LB_SETITEMDATA:
      if (!state->items.Valid(index)) return LB_ERR;
      state->items.At(index).data = lParam;
      return TRUE;
    case LB_GETITEMDATA: return state->items.Valid(index) ? state->items.At(index).data : LB_ERR;
    case LB_SETTOPINDEX:
      if (!state->items.Valid(index)) return LB_ERR;
      state->top = index;
      ControlInvalidate(hwnd);
      return 0;
    // Arrow keys and characters go to the box rather than to dialog navigation.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace kelo::platform::window
