// Edit fields, drop-down list combo boxes, list boxes and report-mode list views.
#include <algorithm>

#include "window_paint/classic_colours.h"
#include "window_paint/element_painters.h"
#include "window_paint/paint_canvas.h"

namespace kelo::platform::paint {
namespace {

// The combo box's drop-down button takes this many pixels from the right of the inner field.
constexpr int kArrowButtonWidth = 16;
constexpr int kHeaderHeight = 17;
// List view rows step by this height, while list box rows step by kLineHeight.
constexpr int kRowHeight = 16;

// Clips drawing to r until the guard ends.
class ClipTo {
 public:
  // A negative width or height is clamped to 0, which makes an empty clip, so nothing inside the
  // guard is drawn.
  ClipTo(cairo_t* cr, const Rect& r) : cr_(cr) {
    cairo_save(cr_);
    cairo_rectangle(cr_, r.x, r.y, std::max(r.width, 0), std::max(r.height, 0));
    cairo_clip(cr_);
  }
  // Restoring also undoes any source colour set inside the scope; guards must end in reverse order
  // because cairo_save and cairo_restore form a stack.
  ~ClipTo() { cairo_restore(cr_); }
  ClipTo(const ClipTo&) = delete;
  ClipTo& operator=(const ClipTo&) = delete;

 private:
  cairo_t* cr_;
};

}  // namespace

// The text is centred vertically on the whole rect; for example, a height of 21 with a 13-pixel
// line puts the top 4 pixels down. The background is white only when the field is enabled and
// writable.
void Draw(cairo_t* cr, const Edit& edit) {
  const Rect& r = edit.rect;
  EdgeSunken(cr, r);
  const Rect inside = Inset(r, 2);
  FillRect(cr, inside, edit.state.enabled && !edit.readOnly ? kWindow : kFace);
  // The clip is set after the fill, so long text is cut at the inner edge and does not paint over
  // the sunken border.
  ClipTo clip(cr, inside);
  TextLine(cr, edit.text, inside.x + 2, r.y + (r.height - kLineHeight) / 2, inside.width - 4, edit.align,
           edit.state.enabled ? kText : kGrayText);
}

void Draw(cairo_t* cr, const ComboBox& combo) {
  const Rect& r = combo.rect;
  EdgeSunken(cr, r);
  const Rect inside = Inset(r, 2);
  FillRect(cr, inside, combo.state.enabled ? kWindow : kFace);
  const Rect button{inside.x + inside.width - kArrowButtonWidth, inside.y, kArrowButtonWidth, inside.height};
  FillRect(cr, button, kFace);
  EdgeRaised(cr, button);
  ArrowGlyph(cr, button.x + button.width / 2, button.y + button.height / 2, 7, false, combo.state.enabled);

  // The text area keeps a 1-pixel margin inside the border and ends 2 pixels before the button;
  // for example, with inside.x = 2 and button.x = 100 it is 96 wide.
  const Rect field{inside.x + 1, inside.y + 1, button.x - inside.x - 2, inside.height - 2};
  uint32_t ink = combo.state.enabled ? kText : kGrayText;
  // Only a focused, enabled combo box shows its text as a selection, with a dotted focus rectangle
  // and selection-coloured ink.
  if (combo.state.focused && combo.state.enabled) {
    FillRect(cr, field, kSelection);
    FocusRect(cr, field);
    ink = kSelectionText;
  }
  ClipTo clip(cr, field);
  TextLine(cr, combo.text, field.x + 2, r.y + (r.height - kLineHeight) / 2, field.width - 4, TextAlign::kLeft, ink);
}

void Draw(cairo_t* cr, const ListBox& list) {
  EdgeSunken(cr, list.rect);
  const Rect inside = Inset(list.rect, 2);
  FillRect(cr, inside, kWindow);
  ClipTo clip(cr, inside);
  // Rows start at topIndex; the loop stops at the first row whose top lies at or below the bottom,
  // so a partly visible last row is drawn and clipped.
  for (size_t i = static_cast<size_t>(std::max(list.topIndex, 0)); i < list.items.size(); ++i) {
    const int y = inside.y + static_cast<int>(i - static_cast<size_t>(list.topIndex)) * kLineHeight;
    if (y >= inside.y + inside.height) break;
    uint32_t ink = list.state.enabled ? kText : kGrayText;
    // A selected value of -1 highlights no row. When the list box is disabled, the selected row is
    // filled with the face colour and keeps grey ink; the focus rectangle marks only the selected
    // row.
    if (static_cast<int>(i) == list.selected) {
      FillRect(cr, {inside.x, y, inside.width, kLineHeight}, list.state.enabled ? kSelection : kFace);
      if (list.state.enabled) ink = kSelectionText;
      if (list.state.focused) FocusRect(cr, {inside.x, y, inside.width, kLineHeight});
    }
    TextLine(cr, list.items[i], inside.x + 2, y, inside.width - 4, TextAlign::kLeft, ink);
  }
}

void Draw(cairo_t* cr, const ListView& view) {
  EdgeSunken(cr, view.rect);
  const Rect inside = Inset(view.rect, 2);
  FillRect(cr, inside, kWindow);
  ClipTo clip(cr, inside);

  // x sums the column widths as the header cells are laid left to right.
  int x = inside.x;
  for (const ListViewColumn& column : view.columns) {
    const Rect header{x, inside.y, column.width, kHeaderHeight};
    FillRect(cr, header, kFace);
    EdgeRaised(cr, header);
    TextLine(cr, column.title, header.x + 6, header.y + 2, column.width - 12, column.align, view.state.enabled ? kText : kGrayText);
    x += column.width;
  }
  // Space right of the last column gets a blank raised header cell.
  if (x < inside.x + inside.width) {
    const Rect rest{x, inside.y, inside.x + inside.width - x, kHeaderHeight};
    FillRect(cr, rest, kFace);
    EdgeRaised(cr, rest);
  }

  // The selection highlight spans only the columns, not the blank area to their right.
  const int rowsWidth = x - inside.x;
  for (size_t row = 0; row < view.rows.size(); ++row) {
    // Rows start under the header; for example, row 2 sits at inside.y + 17 + 32.
    const int y = inside.y + kHeaderHeight + static_cast<int>(row) * kRowHeight;
    if (y >= inside.y + inside.height) break;
    uint32_t ink = view.state.enabled ? kText : kGrayText;
    if (static_cast<int>(row) == view.selected) {
      // Without the focus the selection stays visible in the face colour.
      const bool lit = view.state.enabled && view.state.focused;
      FillRect(cr, {inside.x, y, rowsWidth, kRowHeight}, lit ? kSelection : kFace);
      if (lit) ink = kSelectionText;
    }
    int cellX = inside.x;
    // A row with fewer cells than columns leaves the rest blank, and extra cells are ignored. Each
    // cell is clipped to its column, with 6 pixels of padding on each side.
    for (size_t column = 0; column < view.columns.size(); ++column) {
      const int width = view.columns[column].width;
      if (column < view.rows[row].size()) {
        ClipTo cell(cr, {cellX, y, width, kRowHeight});
        TextLine(cr, view.rows[row][column], cellX + 6, y + 1, width - 12, view.columns[column].align, ink);
      }
      cellX += width;
    }
  }
}

}  // namespace kelo::platform::paint
