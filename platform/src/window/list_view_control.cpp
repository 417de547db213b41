// The list view class in report view: columns, rows of cells (texts kept or asked of the
// parent on demand), item states with LVN_ITEMCHANGING/LVN_ITEMCHANGED, and a person's
// clicks as NM_CLICK and its kin.
#include "window/list_view_control.h"

#include <algorithm>
#include <cstring>

#include "window/builtin_classes.h"
#include "window/control_support.h"

namespace kelo::platform::window {
namespace {

// With callback set, the stored text is ignored and CellText asks the parent for the text on every
// read.
struct Cell {
  std::u16string text;
  bool callback = false;
};

// cells is indexed by subitem and grows on demand through CellOf, so a row may hold fewer cells
// than there are columns. state holds LVIS_ bits.
struct Row {
  std::vector<Cell> cells;
  UINT state = 0;
  LPARAM param = 0;
};

class ListViewState : public ControlState {
 public:
  std::vector<ListViewColumnView> columns;
  std::vector<Row> rows;
  DWORD extendedStyle = 0;
};

// The bounds check used by every handler that takes an item index.
bool Valid(const ListViewState& state, int item) { return item >= 0 && item < static_cast<int>(state.rows.size()); }

// The item fields of an LVITEMA or LVITEMW, texts as UTF-16.
struct ItemArgs {
  UINT mask;
  int item;
  int subItem;
  UINT state;
  UINT stateMask;
  // hasText records that LVIF_TEXT was in the mask, even when the text stays empty. callback
  // records the text-callback marker.
  bool hasText;
  bool callback;
  std::u16string text;
  LPARAM param;
};

// The LVITEMA pointer is read through the LVITEMW layout. The callback marker is compared before
// any conversion, because it is not a readable string. A null pszText under LVIF_TEXT gives an
// empty text.
ItemArgs ReadItem(LPARAM lParam, bool unicode) {
  const auto* item = reinterpret_cast<const LVITEMW*>(lParam);  // the two layouts differ only in the text's type
  ItemArgs args{item->mask, item->iItem, item->iSubItem, item->state, item->stateMask, false, false, {}, item->lParam};
  if (item->mask & LVIF_TEXT) {
    args.hasText = true;
    if (item->pszText == LPSTR_TEXTCALLBACKW) {
      args.callback = true;
    } else if (item->pszText) {
      args.text = unicode ? std::u16string(item->pszText) : TextFromAnsi(reinterpret_cast<const char*>(item->pszText));
    }
  }
  return args;
}

// Pads the row with empty, non-callback cells until subItem exists: a row of 1 cell asked for
// subItem 3 grows to 4 cells.
Cell& CellOf(Row& row, int subItem) {
  if (row.cells.size() <= static_cast<size_t>(subItem)) row.cells.resize(static_cast<size_t>(subItem) + 1);
  return row.cells[static_cast<size_t>(subItem)];
}

// The text of a cell, asking the parent for a callback cell as Windows does.
std::u16string CellText(HWND hwnd, ListViewState& state, int item, int subItem) {
  // item must already be valid, and callers check it. A subItem past the row's cells gives empty
  // text, and so does a negative one, which becomes huge through size_t.
  Row& row = state.rows[static_cast<size_t>(item)];
  if (static_cast<size_t>(subItem) >= row.cells.size()) return {};
  const Cell& cell = row.cells[static_cast<size_t>(subItem)];
  if (!cell.callback) return cell.text;
  // The parent gets a 260-character buffer, which it may fill or replace by pointing pszText
  // elsewhere. The character set follows ParentWantsUnicode, not the caller of the list view.
  constexpr int kCapacity = 260;
  if (ParentWantsUnicode(hwnd)) {
    char16_t buffer[kCapacity] = {};
    NMLVDISPINFOW info{};
    info.item.mask = LVIF_TEXT;
    info.item.iItem = item;
    info.item.iSubItem = subItem;
    info.item.pszText = buffer;
    info.item.cchTextMax = kCapacity;
    info.item.lParam = row.param;
    NotifyParent(hwnd, info.hdr, LVN_GETDISPINFOW);
    if (!info.item.pszText) return {};
    // When the parent filled the given buffer, the text ends at the first null or at full
    // capacity, so an unterminated buffer is not read past. A replaced pointer is read as a
    // null-terminated string.
    return info.item.pszText == buffer ? std::u16string(buffer, std::find(buffer, buffer + kCapacity, u'\0'))
                                       : std::u16string(info.item.pszText);
  }
  char buffer[kCapacity] = {};
  NMLVDISPINFOA info{};
  info.item.mask = LVIF_TEXT;
  info.item.iItem = item;
  info.item.iSubItem = subItem;
  info.item.pszText = buffer;
  info.item.cchTextMax = kCapacity;
  info.item.lParam = row.param;
  NotifyParent(hwnd, info.hdr, LVN_GETDISPINFOA);
  if (!info.item.pszText) return {};
  // The same rule for an ANSI parent, with the bytes converted through TextFromAnsi.
  return info.item.pszText == buffer ? TextFromAnsi(std::string_view(buffer, strnlen(buffer, kCapacity))) : TextFromAnsi(info.item.pszText);
}

// Writes into the caller's LVITEM buffer, truncated to cchTextMax - 1 characters and terminated,
// and returns the count written. A missing buffer or a size of zero or less gives 0 and writes
// nothing.
size_t DeliverText(const std::u16string& text, LPARAM lParam, bool unicode) {
  auto* item = reinterpret_cast<LVITEMW*>(lParam);
  if (!item->pszText || item->cchTextMax <= 0) return 0;
  if (unicode) return TextDeliver(text, item->pszText, static_cast<size_t>(item->cchTextMax));
  return TextDeliver(text, reinterpret_cast<char*>(item->pszText), static_cast<size_t>(item->cchTextMax));
}

// Changes one item's state with the notifications around it; false when the parent refused.
bool ChangeState(HWND hwnd, ListViewState& state, int item, UINT newBits, UINT mask) {
  Row& row = state.rows[static_cast<size_t>(item)];
  // Only bits inside mask change. For example, with state SELECTED|FOCUSED, mask FOCUSED and
  // newBits 0, wanted is SELECTED.
  const UINT wanted = (row.state & ~mask) | (newBits & mask);
  // Nothing is sent when nothing would change, so repeating a state change is quiet.
  if (wanted == row.state) return true;
  NMLISTVIEW notice{};
  notice.iItem = item;
  notice.uNewState = wanted;
  notice.uOldState = row.state;
  notice.uChanged = LVIF_STATE;
  notice.lParam = row.param;
  // A nonzero answer to LVN_ITEMCHANGING vetoes the change: the row keeps its old state and
  // LVN_ITEMCHANGED is not sent.
  if (NotifyParent(hwnd, notice.hdr, LVN_ITEMCHANGING)) return false;
  // The state is stored before LVN_ITEMCHANGED, so a parent reading the item in that handler sees
  // the new state.
  row.state = wanted;
  ControlInvalidate(hwnd);
  NMLISTVIEW changed{};
  changed.iItem = item;
  changed.uNewState = wanted;
  changed.uOldState = notice.uOldState;
  changed.uChanged = LVIF_STATE;
  changed.lParam = row.param;
  NotifyParent(hwnd, changed.hdr, LVN_ITEMCHANGED);
  return true;
}

// Selects one item (or none with -1), the others losing selection and focus first.
void SelectOnly(HWND hwnd, ListViewState& state, int item) {
  // The other rows are cleared first, so the parent sees the old selection go before the new one
  // arrives. The parent may veto each change on its own.
  for (int other = 0; other < static_cast<int>(state.rows.size()); ++other) {
    if (other != item) ChangeState(hwnd, state, other, 0, LVIS_SELECTED | LVIS_FOCUSED);
  }
  // With -1 there is only the clearing.
  if (Valid(state, item)) ChangeState(hwnd, state, item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Item -1 applies bits and mask to every row, without the single-selection or focus rules below.
void SetItemState(HWND hwnd, ListViewState& state, int item, UINT bits, UINT mask) {
  const bool singleSelect = (ControlStyle(hwnd) & LVS_SINGLESEL) != 0;
  if (item == -1) {
    for (int each = 0; each < static_cast<int>(state.rows.size()); ++each) ChangeState(hwnd, state, each, bits, mask);
    return;
  }
  if (!Valid(state, item)) return;
  // Under LVS_SINGLESEL, setting selection on one row first clears it from every other row.
  if (singleSelect && (mask & LVIS_SELECTED) && (bits & LVIS_SELECTED)) {
    for (int other = 0; other < static_cast<int>(state.rows.size()); ++other) {
      if (other != item) ChangeState(hwnd, state, other, 0, LVIS_SELECTED);
    }
  }
  // Setting focus takes it from every other row first, whatever the style.
  if ((mask & LVIS_FOCUSED) && (bits & LVIS_FOCUSED)) {
    for (int other = 0; other < static_cast<int>(state.rows.size()); ++other) {
      if (other != item) ChangeState(hwnd, state, other, 0, LVIS_FOCUSED);
    }
  }
  ChangeState(hwnd, state, item, bits, mask);
}

// Rows sit below the header, each kListViewRowHeight tall and as wide as all columns together. For
// example, y = 59 gives (59 - 20) / 17 = 2, which is row 2 if that row exists. Points above the
// header, left of 0 or past the last column give -1.
int HitTest(const ListViewState& state, POINT point) {
  int width = 0;
  for (const auto& column : state.columns) width += column.width;
  if (point.y < kListViewHeaderHeight || point.x < 0 || point.x >= width) return -1;
  const int row = (point.y - kListViewHeaderHeight) / kListViewRowHeight;
  return row < static_cast<int>(state.rows.size()) ? row : -1;
}

// The point reported in click notices. For a row, x is half the total width capped at 20 and y is
// the row's middle. For -1 it is the middle of the slot below the last row: with 3 rows, y = 20 +
// 51 + 8 = 79.
POINT RowCentre(const ListViewState& state, int item) {
  int width = 0;
  for (const auto& column : state.columns) width += column.width;
  if (item < 0)
    return {width / 2, kListViewHeaderHeight + static_cast<int>(state.rows.size()) * kListViewRowHeight + kListViewRowHeight / 2};
  return {std::min(width / 2, 20), kListViewHeaderHeight + item * kListViewRowHeight + kListViewRowHeight / 2};
}

void NotifyClick(HWND hwnd, const ListViewState& state, int item, UINT code) {
  NMITEMACTIVATE notice{};
  notice.iItem = item;
  notice.ptAction = RowCentre(state, item);
  // For item -1, lParam stays 0.
  if (Valid(state, item)) notice.lParam = state.rows[static_cast<size_t>(item)].param;
  NotifyParent(hwnd, notice.hdr, code);
}

// A person's click on a row, or on the empty part with item -1.
void Click(HWND hwnd, ListViewState& state, int item, LPARAM kind) {
  // A disabled view ignores the click entirely: no focus, no selection change and no notice.
  if (!IsWindowEnabled(hwnd)) return;
  SetFocus(hwnd);
  // A row index out of range counts as the empty area.
  if (!Valid(state, item)) item = -1;
  const bool right = kind == kRightClick || kind == kRightDoubleClick;
  // A left click on the empty area clears the selection, while a right click there keeps it. A
  // click of either button on a row selects that row alone.
  if (!right || item >= 0) SelectOnly(hwnd, state, item);
  NotifyClick(hwnd, state, item, right ? NM_RCLICK : NM_CLICK);
  // A double click sends the single-click notice first, then NM_DBLCLK or NM_RDBLCLK.
  if (kind == kLeftDoubleClick) NotifyClick(hwnd, state, item, NM_DBLCLK);
  if (kind == kRightDoubleClick) NotifyClick(hwnd, state, item, NM_RDBLCLK);
}

}  // namespace

// Returns an empty view when hwnd carries no list view state. Each row gets one text per column,
// or one text when there are no columns, and callback texts are asked of the parent during the
// read.
ListViewView ListViewRead(HWND hwnd) {
  ListViewView view;
  ListViewState* state = ControlStateOf<ListViewState>(hwnd);
  if (!state) return view;
  view.columns = state->columns;
  view.extendedStyle = state->extendedStyle;
  for (int item = 0; item < static_cast<int>(state->rows.size()); ++item) {
    std::vector<std::u16string> cells;
    for (size_t column = 0; column < std::max<size_t>(1, state->columns.size()); ++column)
      cells.push_back(CellText(hwnd, *state, item, static_cast<int>(column)));
    view.rows.push_back(std::move(cells));
    view.states.push_back(state->rows[static_cast<size_t>(item)].state);
  }
  return view;
}

LRESULT CALLBACK ListViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ListViewState* state = ControlStateOf<ListViewState>(hwnd);
  if (!state) return 0;
  // The W variants of the text messages carry UTF-16. Every other message counts as ANSI here,
  // which only matters where text is read or written.
  const bool unicode = message == LVM_INSERTCOLUMNW || message == LVM_INSERTITEMW || message == LVM_SETITEMW || message == LVM_GETITEMW ||
                       message == LVM_SETITEMTEXTW || message == LVM_GETITEMTEXTW;
  // wParam is sign-extended through INT_PTR, so -1 stays -1 for LVM_GETNEXTITEM and
  // LVM_SETITEMSTATE.
  const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
  switch (message) {
    case LVM_INSERTCOLUMNA:
    case LVM_INSERTCOLUMNW: {
      const auto* column = reinterpret_cast<const LVCOLUMNW*>(lParam);
      if (!column || index < 0) return -1;
      // Without LVCF_WIDTH a column is 50 wide, and without LVCF_FMT it is left aligned.
      ListViewColumnView added{{}, (column->mask & LVCF_WIDTH) ? column->cx : 50, (column->mask & LVCF_FMT) ? column->fmt : LVCFMT_LEFT};
      if ((column->mask & LVCF_TEXT) && column->pszText) {
        added.text = unicode ? std::u16string(column->pszText) : TextFromAnsi(reinterpret_cast<const char*>(column->pszText));
      }
      // An index past the end appends: inserting at 9 with 2 columns gives position 2, and that
      // actual position is returned.
      const int at = std::min(index, static_cast<int>(state->columns.size()));
      state->columns.insert(state->columns.begin() + at, added);
      ControlInvalidate(hwnd);
      return at;
    }
    case LVM_SETCOLUMNWIDTH:
      if (index < 0 || index >= static_cast<int>(state->columns.size())) return FALSE;
      // The width is the low word read as a signed 16-bit value, so 0xFFFF becomes -1.
      state->columns[static_cast<size_t>(index)].width = static_cast<int>(static_cast<SHORT>(LOWORD(lParam)));
      ControlInvalidate(hwnd);
      return TRUE;
    case LVM_INSERTITEMA:
    case LVM_INSERTITEMW: {
      if (!lParam) return -1;
      const ItemArgs args = ReadItem(lParam, unicode);
      // Only subitem 0 can be inserted; other subitems are set through LVM_SETITEM.
      if (args.subItem != 0 || args.item < 0) return -1;
      const int at = std::min(args.item, static_cast<int>(state->rows.size()));
      Row row;
      Cell& cell = CellOf(row, 0);
      cell.text = args.text;
      cell.callback = args.callback;
      if (args.mask & LVIF_PARAM) row.param = args.param;
      state->rows.insert(state->rows.begin() + at, row);
      // The state is applied after insertion, so notices name the final index and single selection
      // clears the other rows. All-zero state bits skip this step.
      if ((args.mask & LVIF_STATE) && (args.state & args.stateMask)) SetItemState(hwnd, *state, at, args.state, args.stateMask);
      ControlInvalidate(hwnd);
      return at;
    }
    case LVM_SETITEMA:
    case LVM_SETITEMW: {
      if (!lParam) return FALSE;
      const ItemArgs args = ReadItem(lParam, unicode);
      // A subItem beyond the columns is accepted; CellOf grows the row to hold it.
      if (!Valid(*state, args.item) || args.subItem < 0) return FALSE;
      Row& row = state->rows[static_cast<size_t>(args.item)];
      // The text changes only under LVIF_TEXT, so a param or state update keeps the cell's text.
      if (args.hasText) {
        Cell& cell = CellOf(row, args.subItem);
        cell.text = args.text;
        cell.callback = args.callback;
      }
      if (args.mask & LVIF_PARAM) row.param = args.param;
      if (args.mask & LVIF_STATE) SetItemState(hwnd, *state, args.item, args.state, args.stateMask);
      ControlInvalidate(hwnd);
      return TRUE;
    }
    case LVM_GETITEMA:
    case LVM_GETITEMW: {
      auto* item = reinterpret_cast<LVITEMW*>(lParam);
      if (!item || !Valid(*state, item->iItem)) return FALSE;
      const Row& row = state->rows[static_cast<size_t>(item->iItem)];
      // The text goes out in the caller's character set, with callbacks resolved. The reply is
      // TRUE even when the text was truncated.
      if (item->mask & LVIF_TEXT) DeliverText(CellText(hwnd, *state, item->iItem, item->iSubItem), lParam, unicode);
      if (item->mask & LVIF_PARAM) item->lParam = row.param;
      // Only the bits in the caller's stateMask are reported.
      if (item->mask & LVIF_STATE) item->state = row.state & item->stateMask;
      return TRUE;
    }
    case LVM_SETITEMTEXTA:
    case LVM_SETITEMTEXTW: {
      if (!lParam || !Valid(*state, index)) return FALSE;
      const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
      if (item->iSubItem < 0) return FALSE;
      Cell& cell = CellOf(state->rows[static_cast<size_t>(index)], item->iSubItem);
      // A null pszText stores empty, non-callback text.
      cell.callback = item->pszText == LPSTR_TEXTCALLBACKW;
      cell.text = cell.callback || !item->pszText ? u""
                  : unicode                       ? std::u16string(item->pszText)
                                                  : TextFromAnsi(reinterpret_cast<const char*>(item->pszText));
      ControlInvalidate(hwnd);
      return TRUE;
    }
    case LVM_GETITEMTEXTA:
    case LVM_GETITEMTEXTW: {
      if (!lParam || !Valid(*state, index)) return 0;
      const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
      // Returns the number of characters written after truncation. The row comes from wParam and
      // the subitem from the LVITEM.
      return static_cast<LRESULT>(DeliverText(CellText(hwnd, *state, index, item->iSubItem), lParam, unicode));
    }
    case LVM_DELETEITEM:
      if (!Valid(*state, index)) return FALSE;
      // Removed without notices; later rows move up one index.
      state->rows.erase(state->rows.begin() + index);
      ControlInvalidate(hwnd);
      return TRUE;
    case LVM_DELETEALLITEMS:
      state->rows.clear();
      ControlInvalidate(hwnd);
      return TRUE;
    case LVM_GETITEMCOUNT: return static_cast<LRESULT>(state->rows.size());
    case LVM_GETNEXTITEM: {
      // Only the selected and focused flags count, so flags of 0 match the first row after index.
      // The search runs forward from index + 1, so -1 starts at row 0.
      const UINT flags = LOWORD(lParam) & (LVNI_SELECTED | LVNI_FOCUSED);
      for (int item = std::max(index + 1, 0); item < static_cast<int>(state->rows.size()); ++item) {
        if ((state->rows[static_cast<size_t>(item)].state & flags) == flags) return item;
      }
      return -1;
    }
    case LVM_SETITEMSTATE: {
      const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
      if (!item || (index != -1 && !Valid(*state, index))) return FALSE;
      // Index -1 reaches SetItemState as every row.
      SetItemState(hwnd, *state, index, item->state, item->stateMask);
      return TRUE;
    }
    case LVM_GETITEMSTATE:
      // lParam is the mask, so only those bits come back. An invalid index gives 0.
      return Valid(*state, index) ? static_cast<LRESULT>(state->rows[static_cast<size_t>(index)].state & static_cast<UINT>(lParam)) : 0;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      const DWORD previous = state->extendedStyle;
      // A wParam of 0 means every bit. For example, previous 0x5 with mask 0x1 and lParam 0 gives
      // 0x4, and the old style is returned.
      const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFF;
      state->extendedStyle = (previous & ~mask) | (static_cast<DWORD>(lParam) & mask);
      ControlInvalidate(hwnd);
      return previous;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return state->extendedStyle;
    // Nothing scrolls; the reply only tells whether the index is a row.
    case LVM_ENSUREVISIBLE: return Valid(*state, index);
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
      auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
      if (!info) return -1;
      info->iItem = HitTest(*state, info->pt);
      info->flags = info->iItem >= 0 ? LVHT_ONITEMLABEL : LVHT_NOWHERE;
      // The subitem stays 0 for LVM_HITTEST. For LVM_SUBITEMHITTEST it is the first column whose
      // right edge lies past x.
      info->iSubItem = 0;
      if (message == LVM_SUBITEMHITTEST && info->iItem >= 0) {
        int right = 0;
        for (size_t column = 0; column < state->columns.size(); ++column) {
          right += state->columns[column].width;
          if (info->pt.x < right) {
            info->iSubItem = static_cast<int>(column);
            break;
          }
        }
      }
      return info->iItem;
    }
    // A scripted click: the row comes in wParam and the click kind in lParam.
    case kInputListViewClick: Click(hwnd, *state, index, lParam); return 0;
    case WM_KEYDOWN: {
      // The focused row is found through the control's own LVM_GETNEXTITEM and is -1 when none is
      // focused.
      const int current = static_cast<int>(SendMessageW(hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
      int next = current;
      if (wParam == VK_DOWN) next = current + 1;
      // With no focused row, both Down and Up select row 0, and Up on row 0 stays put. Down on the
      // last row gives an invalid index, so nothing happens.
      if (wParam == VK_UP) next = std::max(current - 1, 0);
      if (next != current && Valid(*state, next)) SelectOnly(hwnd, *state, next);
      return 0;
    }
    case WM_SETFOCUS: {
      NMHDR header{};
      NotifyParent(hwnd, header, NM_SETFOCUS);
      return 0;
    }
    case WM_KILLFOCUS: {
      NMHDR header{};
      NotifyParent(hwnd, header, NM_KILLFOCUS);
      return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace kelo::platform::window
