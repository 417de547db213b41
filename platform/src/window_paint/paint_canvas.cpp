/*
 * Implements the drawing primitives over cairo, with colours given as 0xRRGGBB. Every rectangle
 * and line ends up as an integer-aligned filled rectangle through FillRect, and the 3-D edges are
 * stacked one-pixel bevels. Text uses DejaVu Sans at kFontSize, and its baselines are snapped to
 * whole pixels. FontSelect must be called on a context before TextWidth, TextWrap or TextLine, so
 * that measuring and drawing use the same face and options; it also registers, once per process,
 * the release of the font caches at exit.
 */
#include "window_paint/paint_canvas.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "window_paint/classic_colours.h"

namespace kelo::platform::paint {
void SetColour(cairo_t* cr, uint32_t rgb) {
  // Each byte maps to 0..1; for example, 0x808080 gives about 0.502 for each channel.
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

void FillRect(cairo_t* cr, const Rect& r, uint32_t rgb) {
  // Empty or negative sizes draw nothing; the line helpers and Inset results that shrink past zero
  // rely on this.
  if (r.width <= 0 || r.height <= 0) return;
  SetColour(cr, rgb);
  cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  cairo_fill(cr);
}

void HLine(cairo_t* cr, int x, int y, int length, uint32_t rgb) { FillRect(cr, {x, y, length, 1}, rgb); }

void VLine(cairo_t* cr, int x, int y, int length, uint32_t rgb) { FillRect(cr, {x, y, 1, length}, rgb); }

void FrameRect(cairo_t* cr, const Rect& r, uint32_t rgb) {
  // The corners are covered by both a horizontal and a vertical line, which is harmless with one
  // colour.
  HLine(cr, r.x, r.y, r.width, rgb);
  HLine(cr, r.x, r.y + r.height - 1, r.width, rgb);
  VLine(cr, r.x, r.y, r.height, rgb);
  VLine(cr, r.x + r.width - 1, r.y, r.height, rgb);
}

// Each side moves in by `by`; for example, a 10×10 rect inset by 2 becomes 6×6 at offset (2, 2).
Rect Inset(const Rect& r, int by) { return {r.x + by, r.y + by, r.width - 2 * by, r.height - 2 * by}; }

namespace {

// Top and left lines in one colour, bottom and right in another.
void Bevel(cairo_t* cr, const Rect& r, uint32_t topLeft, uint32_t bottomRight) {
  HLine(cr, r.x, r.y, r.width - 1, topLeft);
  VLine(cr, r.x, r.y, r.height - 1, topLeft);
  HLine(cr, r.x, r.y + r.height - 1, r.width, bottomRight);
  VLine(cr, r.x + r.width - 1, r.y, r.height, bottomRight);
}

}  // namespace

void EdgeRaised(cairo_t* cr, const Rect& r) {
  // The lighter colours are at the top-left for raised edges; EdgeSunken swaps them so the light
  // falls on the bottom-right.
  Bevel(cr, r, kHighlight3d, kDarkShadow3d);
  Bevel(cr, Inset(r, 1), kLight3d, kShadow3d);
}

void EdgeSunken(cairo_t* cr, const Rect& r) {
  Bevel(cr, r, kShadow3d, kHighlight3d);
  Bevel(cr, Inset(r, 1), kDarkShadow3d, kLight3d);
}

void EtchedFrame(cairo_t* cr, const Rect& r) {
  // The highlight frame is drawn one pixel down-right and the shadow frame over it, so each side
  // shows a dark line then a light one.
  FrameRect(cr, {r.x + 1, r.y + 1, r.width - 1, r.height - 1}, kHighlight3d);
  FrameRect(cr, {r.x, r.y, r.width - 1, r.height - 1}, kShadow3d);
}

void FocusRect(cairo_t* cr, const Rect& r) {
  // Every other pixel, starting at the corner.
  for (int i = 0; i < r.width; i += 2) {
    FillRect(cr, {r.x + i, r.y, 1, 1}, kText);
    FillRect(cr, {r.x + i, r.y + r.height - 1, 1, 1}, kText);
  }
  for (int i = 0; i < r.height; i += 2) {
    FillRect(cr, {r.x, r.y + i, 1, 1}, kText);
    FillRect(cr, {r.x + r.width - 1, r.y + i, 1, 1}, kText);
  }
}

namespace {

// The font library keeps its caches for the life of the process; they are handed back at
// exit, after the last picture, so that leak checkers see a clean process.
void FontCachesReleaseAtExit() {
  static std::once_flag once;
  // call_once registers the exit handler a single time, even though FontSelect runs for every
  // context and possibly on several threads.
  std::call_once(once, [] {
    std::atexit([] {
      cairo_debug_reset_static_data();
      FcFini();
    });
  });
}

}  // namespace

void FontSelect(cairo_t* cr, bool bold) {
  FontCachesReleaseAtExit();
  // Hinted metrics keep glyph advances on whole pixels, so widths from TextWidth match what
  // TextLine draws.
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, kFontSize);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
}

double TextWidth(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  // The advance is how far the pen moves, not the ink box, so alignment and wrapping use the
  // text's spacing width.
  return extents.x_advance;
}

std::vector<std::string> TextWrap(cairo_t* cr, const std::string& text, int width) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Each '\n' starts a paragraph, and every paragraph yields at least one line; empty text gives
  // one empty line, and a trailing '\n' adds a final empty line.
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string paragraph = text.substr(start, end - start);
    std::string line;
    size_t at = 0;
    while (at < paragraph.size()) {
      size_t space = paragraph.find(' ', at);
      if (space == std::string::npos) space = paragraph.size();
      const std::string word = paragraph.substr(at, space - at);
      const std::string candidate = line.empty() ? word : line + " " + word;
      // A word is moved to a new line only if the line already holds something, so a word wider
      // than `width` stays alone on its own line. For example, with room for only "aa", the text
      // "aa bb" gives "aa" and then "bb".
      if (!line.empty() && TextWidth(cr, candidate) > width) {
        lines.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
      // Stepping past the space reaches paragraph.size() + 1 after the last word, which ends the
      // loop.
      at = space + 1;
    }
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

void TextLine(cairo_t* cr, const std::string& text, int x, int y, int width, TextAlign align, uint32_t rgb) {
  // Nothing is clipped here, so text wider than `width` overflows and the caller has to clip.
  if (text.empty()) return;
  cairo_font_extents_t font;
  cairo_font_extents(cr, &font);
  const double advance = TextWidth(cr, text);
  double left = x;
  // Centring 40 pixels of text in a width of 100 starting at x gives left = x + 30.
  if (align == TextAlign::kCenter) left = x + (width - advance) / 2;
  if (align == TextAlign::kRight) left = x + width - advance;
  // The baseline sits a whole pixel below the line's top so glyphs stay crisp.
  const double baseline = y + static_cast<int>((kLineHeight + font.ascent - font.descent) / 2 + 0.5);
  SetColour(cr, rgb);
  cairo_move_to(cr, static_cast<int>(left), baseline);
  cairo_show_text(cr, text.c_str());
}

void TextLineDisabled(cairo_t* cr, const std::string& text, int x, int y, int width, TextAlign align) {
  // The white copy is drawn first, so the grey text painted over it stays on top.
  TextLine(cr, text, x + 1, y + 1, width, align, kHighlight3d);
  TextLine(cr, text, x, y, width, align, kGrayText);
}

std::string TextWithoutMnemonics(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // The character after an '&' is kept, so "&Open" becomes "Open" and "&&" becomes "&"; a final
    // lone '&' is kept because nothing follows it.
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace kelo::platform::paint
