// The message box icons, drawn as shapes at 32 by 32 pixels.
#include "window_paint/classic_colours.h"
#include "window_paint/element_painters.h"
#include "window_paint/paint_canvas.h"

namespace kelo::platform::paint {
namespace {

constexpr double kPi = 3.14159265358979323846;

// fill_preserve keeps the circle path so the same path can then be stroked as a 1-pixel outline.
void Disc(cairo_t* cr, double cx, double cy, double radius, uint32_t fill, uint32_t outline) {
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, radius, 0, 2 * kPi);
  SetColour(cr, fill);
  cairo_fill_preserve(cr);
  SetColour(cr, outline);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
}

// A glyph of the bold dialog face, centred on the icon.
void Glyph(cairo_t* cr, const char* text, double x, double y, double size, uint32_t rgb) {
  cairo_save(cr);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text, &extents);
  SetColour(cr, rgb);
  cairo_move_to(cr, x - extents.width / 2 - extents.x_bearing, y - extents.height / 2 - extents.y_bearing);
  cairo_show_text(cr, text);
  cairo_restore(cr);
}

}  // namespace

// Shapes are placed from the rect's top-left at a fixed 32-pixel size; rect's width and height are
// not read. The save and restore keep line widths and colours from leaking to later painters.
void Draw(cairo_t* cr, const Icon& icon) {
  const double x = icon.rect.x;
  const double y = icon.rect.y;
  cairo_save(cr);
  switch (icon.kind) {
    case IconKind::kError: {
      // A shadow, a red disc and a white cross.
      Disc(cr, x + 17, y + 17, 14, 0x808080, 0x808080);
      Disc(cr, x + 15.5, y + 15.5, 14, 0xFF0000, 0x800000);
      SetColour(cr, 0xFFFFFF);
      // The cross runs from (10, 10) to (21, 21) inside the icon, 3.5 pixels thick.
      cairo_set_line_width(cr, 3.5);
      cairo_move_to(cr, x + 10, y + 10);
      cairo_line_to(cr, x + 21, y + 21);
      cairo_move_to(cr, x + 21, y + 10);
      cairo_line_to(cr, x + 10, y + 21);
      cairo_stroke(cr);
      break;
    }
    case IconKind::kWarning: {
      cairo_new_path(cr);
      // Half-pixel coordinates put the 1-pixel outline on whole pixels.
      cairo_move_to(cr, x + 16, y + 2.5);
      cairo_line_to(cr, x + 30.5, y + 29.5);
      cairo_line_to(cr, x + 1.5, y + 29.5);
      cairo_close_path(cr);
      SetColour(cr, 0xFFFF00);
      cairo_fill_preserve(cr);
      SetColour(cr, kText);
      cairo_set_line_width(cr, 1.0);
      cairo_stroke(cr);
      Glyph(cr, "!", x + 16, y + 19, 18, kText);
      break;
    }
    case IconKind::kInformation:
    case IconKind::kQuestion: {
      // A white balloon with a blue letter.
      Disc(cr, x + 17, y + 16, 13, 0x808080, 0x808080);
      Disc(cr, x + 15.5, y + 14.5, 13, 0xFFFFFF, 0x000000);
      // The balloon's tail is a white triangle at the lower left, with no outline, drawn over the
      // disc's edge; information and question differ only in the letter.
      cairo_new_path(cr);
      cairo_move_to(cr, x + 9, y + 25);
      cairo_line_to(cr, x + 7, y + 31);
      cairo_line_to(cr, x + 15, y + 27);
      SetColour(cr, 0xFFFFFF);
      cairo_fill(cr);
      Glyph(cr, icon.kind == IconKind::kInformation ? "i" : "?", x + 15.5, y + 14.5, 19, 0x0000FF);
      break;
    }
  }
  cairo_restore(cr);
}

}  // namespace kelo::platform::paint
