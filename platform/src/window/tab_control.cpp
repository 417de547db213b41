// The tab control class: labelled tabs, one selected. A person's click asks the parent
// (TCN_SELCHANGING, which may refuse), selects the tab and reports it (TCN_SELCHANGE).
#include <string>
#include <vector>

#include "window/builtin_classes.h"
#include "window/control_support.h"
#include "window/tab_control.h"

namespace kelo::platform::window {
namespace {

// Per-window state: the labels in tab order and the selected index, which is -1 only until the
// first tab is inserted.
class TabState : public ControlState {
 public:
  std::vector<std::u16string> tabs;
  int selection = -1;
};

}  // namespace

// The labels of a tab control and its selection, for pictures and the scripted user.
std::vector<std::u16string> TabLabels(HWND hwnd, int* selection) {
  // Without control state the result is empty and *selection is left untouched.
  TabState* state = ControlStateOf<TabState>(hwnd);
  if (!state) return {};
  if (selection) *selection = state->selection;
  return state->tabs;
}

LRESULT CALLBACK TabControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  TabState* state = ControlStateOf<TabState>(hwnd);
  if (!state) return 0;
  // wParam is read as a signed index, so each case that uses it refuses a negative value.
  const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
  switch (message) {
    case TCM_INSERTITEMA:
    case TCM_INSERTITEMW: {
      const auto* item = reinterpret_cast<const TCITEMW*>(lParam);
      if (!item || index < 0) return -1;
      std::u16string text;
      if ((item->mask & TCIF_TEXT) && item->pszText) {
        // For TCM_INSERTITEMA the same pointer is reread as ANSI text and converted.
        text = message == TCM_INSERTITEMW ? std::u16string(item->pszText) : TextFromAnsi(reinterpret_cast<const char*>(item->pszText));
      }
      // An index past the end appends: with 2 tabs, index 7 inserts at 2 and returns 2.
      const int at = std::min(index, static_cast<int>(state->tabs.size()));
      state->tabs.insert(state->tabs.begin() + at, std::move(text));
      // The first tab becomes selected; after that, a selection at or after the insertion point
      // moves up one so it keeps the same tab, e.g. selection 1 with an insert at 0 becomes 2.
      if (state->selection < 0) state->selection = 0;
      else if (state->selection >= at && state->tabs.size() > 1) ++state->selection;
      ControlInvalidate(hwnd);
      return at;
    }
    case TCM_GETITEMW: {
      auto* item = reinterpret_cast<TCITEMW*>(lParam);
      if (!item || index < 0 || index >= static_cast<int>(state->tabs.size())) return FALSE;
      if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        const std::u16string& text = state->tabs[static_cast<size_t>(index)];
        // Copies at most cchTextMax - 1 units and always terminates: with cchTextMax 4, the label
        // "Options" comes back as "Opt".
        const size_t units = std::min(text.size(), static_cast<size_t>(item->cchTextMax) - 1);
        text.copy(item->pszText, units);
        item->pszText[units] = 0;
      }
      return TRUE;
    }
    case TCM_GETITEMCOUNT: return static_cast<LRESULT>(state->tabs.size());
    case TCM_GETCURSEL: return state->selection;
    // A programmatic selection sends no notifications; out of range it returns -1 and keeps the
    // old selection.
    case TCM_SETCURSEL: {
      const int previous = state->selection;
      if (index < 0 || index >= static_cast<int>(state->tabs.size())) return -1;
      state->selection = index;
      ControlInvalidate(hwnd);
      return previous;
    }
    case kInputTabClick: {
      // A click on a disabled control, on a bad index or on the tab already selected does nothing.
      if (!IsWindowEnabled(hwnd) || index < 0 || index >= static_cast<int>(state->tabs.size()) || index == state->selection) return 0;
      NMHDR header{};
      // A nonzero answer to TCN_SELCHANGING keeps the old selection and no TCN_SELCHANGE is sent.
      if (NotifyParent(hwnd, header, TCN_SELCHANGING)) return 0;
      state->selection = index;
      ControlInvalidate(hwnd);
      NMHDR changed{};
      NotifyParent(hwnd, changed, TCN_SELCHANGE);
      return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace kelo::platform::window
