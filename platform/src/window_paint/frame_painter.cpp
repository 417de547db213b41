// The window frame with its caption, the tab row of a property sheet, etched separators,
// static text and static pictures.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "window_paint/classic_colours.h"
#include "window_paint/element_painters.h"
#include "window_paint/paint_canvas.h"

namespace kelo::platform::paint {
namespace {

constexpr int kCaptionButtonWidth = 16;
constexpr int kCaptionButtonHeight = 14;

// The gradient runs along x only, so every row of the bar is the same, going from `from` at the
// left edge to `to` at the right.
void CaptionGradient(cairo_t* cr, const Rect& r, uint32_t from, uint32_t to) {
  cairo_pattern_t* gradient = cairo_pattern_create_linear(r.x, 0, r.x + r.width, 0);
  auto stop = [&](double at, uint32_t rgb) {
    cairo_pattern_add_color_stop_rgb(gradient, at, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
  };
  stop(0, from);
  stop(1, to);
  cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  cairo_set_source(cr, gradient);
  cairo_fill(cr);
  // cairo_set_source takes its own reference to the pattern, so releasing ours after the fill
  // leaves nothing in use freed.
  cairo_pattern_destroy(gradient);
}

void CaptionButton(cairo_t* cr, const Rect& r) {
  // A blank raised box; the caller draws the glyph on it.
  FillRect(cr, r, kFace);
  EdgeRaised(cr, r);
}

void CloseGlyph(cairo_t* cr, const Rect& button) {
  // Two strokes two pixels wide, eight across, seven down.
  const int left = button.x + 4;
  const int top = button.y + 3;
  // Row i places a 2-pixel run at left + i and another at left + 6 - i. Over seven rows this
  // covers x offsets 4 to 11 and y offsets 3 to 9 of a 16×14 button.
  for (int i = 0; i < 7; ++i) {
    FillRect(cr, {left + i, top + i, 2, 1}, kText);
    FillRect(cr, {left + 6 - i, top + i, 2, 1}, kText);
  }
}

}  // namespace

Rect FrameClientRect(const Rect& frame) {
  // The border comes off every side and the caption off the top; for example, a 200×100 frame
  // gives a client area at (3, 22) of 194×72.
  return {frame.x + kFrameBorder, frame.y + kFrameBorder + kCaptionHeight, frame.width - 2 * kFrameBorder,
          frame.height - 2 * kFrameBorder - kCaptionHeight};
}

void Draw(cairo_t* cr, const Frame& frame) {
  const Rect& r = frame.rect;
  FillRect(cr, r, kFace);
  // The outer edge: light then white at the top-left, dark then shadow at the bottom-right.
  HLine(cr, r.x, r.y, r.width - 1, kLight3d);
  VLine(cr, r.x, r.y, r.height - 1, kLight3d);
  HLine(cr, r.x + 1, r.y + 1, r.width - 3, kHighlight3d);
  VLine(cr, r.x + 1, r.y + 1, r.height - 3, kHighlight3d);
  // The bottom and right lines run the full length and are drawn after the top-left ones, so they
  // own the far corners.
  HLine(cr, r.x, r.y + r.height - 1, r.width, kDarkShadow3d);
  VLine(cr, r.x + r.width - 1, r.y, r.height, kDarkShadow3d);
  HLine(cr, r.x + 1, r.y + r.height - 2, r.width - 2, kShadow3d);
  VLine(cr, r.x + r.width - 2, r.y + 1, r.height - 2, kShadow3d);

  // The bar is one pixel shorter than kCaptionHeight, leaving the line under it in the face
  // colour.
  const Rect bar{r.x + kFrameBorder, r.y + kFrameBorder, r.width - 2 * kFrameBorder, kCaptionHeight - 1};
  CaptionGradient(cr, bar, frame.active ? kActiveCaption : kInactiveCaption, frame.active ? kActiveCaptionEnd : kInactiveCaptionEnd);

  // buttonsLeft walks leftwards from the bar's right edge, close first and then help, 18 pixels
  // per button; with both, help starts 36 pixels from the edge.
  int buttonsLeft = bar.x + bar.width;
  // This centres the buttons vertically: (18 - 14) / 2 = 2 pixels down.
  const int buttonTop = bar.y + (bar.height - kCaptionButtonHeight) / 2;
  if (frame.closeButton) {
    buttonsLeft -= kCaptionButtonWidth + 2;
    const Rect close{buttonsLeft, buttonTop, kCaptionButtonWidth, kCaptionButtonHeight};
    CaptionButton(cr, close);
    CloseGlyph(cr, close);
  }
  if (frame.helpButton) {
    buttonsLeft -= kCaptionButtonWidth + 2;
    const Rect help{buttonsLeft, buttonTop, kCaptionButtonWidth, kCaptionButtonHeight};
    CaptionButton(cr, help);
    // The bold font set here stays on the context through the title and is reset only at the end.
    FontSelect(cr, true);
    TextLine(cr, "?", help.x, help.y + 1, help.width, TextAlign::kCenter, kText);
  }
  FontSelect(cr, true);
  cairo_save(cr);
  // The title is clipped to 2 pixels left of the leftmost button; the max keeps the clip empty
  // rather than inverted when there is no room.
  cairo_rectangle(cr, bar.x, bar.y, std::max(buttonsLeft - bar.x - 2, 0), bar.height);
  cairo_clip(cr);
  TextLine(cr, frame.title, bar.x + 4, bar.y + (bar.height - kLineHeight) / 2, bar.width, TextAlign::kLeft,
           frame.active ? kCaptionText : kInactiveCaptionText);
  cairo_restore(cr);
  // The font lives on the context outside any save/restore, so the normal dialog font has to be
  // set back for the painters that follow.
  FontSelect(cr);
}

void Draw(cairo_t* cr, const TabRow& tabs) {
  const Rect& r = tabs.rect;
  // The page: lit at the top and left, dark at the right and bottom.
  const Rect page{r.x, r.y + kTabHeight, r.width, r.height - kTabHeight};
  FillRect(cr, page, kFace);
  HLine(cr, page.x, page.y, page.width - 1, kHighlight3d);
  VLine(cr, page.x, page.y, page.height - 1, kHighlight3d);
  HLine(cr, page.x, page.y + page.height - 1, page.width, kDarkShadow3d);
  VLine(cr, page.x + page.width - 1, page.y, page.height, kDarkShadow3d);
  HLine(cr, page.x + 1, page.y + page.height - 2, page.width - 2, kShadow3d);
  VLine(cr, page.x + page.width - 2, page.y + 1, page.height - 2, kShadow3d);

  // Tabs start 2 pixels in, so the active tab, which grows 2 pixels to the left, stays inside
  // rect.
  int x = r.x + 2;
  Rect activeTab{};
  for (size_t i = 0; i < tabs.titles.size(); ++i) {
    // Mnemonics are stripped before measuring, so the width matches the drawn text.
    const std::string title = TextWithoutMnemonics(tabs.titles[i]);
    // A tab is its text width rounded up plus 12, with a minimum of 40; for example, 30.2 pixels
    // of text gives a tab 43 wide.
    const int width = std::max(static_cast<int>(std::ceil(TextWidth(cr, title))) + 12, 40);
    const bool active = static_cast<int>(i) == tabs.active;
    // The active tab stands two pixels higher and wider and joins the page.
    const Rect tab = active ? Rect{x - 2, r.y, width + 4, kTabHeight + 1} : Rect{x, r.y + 2, width, kTabHeight - 2};
    FillRect(cr, tab, kFace);
    HLine(cr, tab.x + 2, tab.y, tab.width - 4, kHighlight3d);
    // The single pixels at the top corners round the tab off.
    FillRect(cr, {tab.x + 1, tab.y + 1, 1, 1}, kHighlight3d);
    VLine(cr, tab.x, tab.y + 2, tab.height - 2, kHighlight3d);
    FillRect(cr, {tab.x + tab.width - 2, tab.y + 1, 1, 1}, kDarkShadow3d);
    VLine(cr, tab.x + tab.width - 1, tab.y + 2, tab.height - 2, kDarkShadow3d);
    VLine(cr, tab.x + tab.width - 2, tab.y + 2, tab.height - 2, kShadow3d);
    // Text is centred in kTabHeight - 2, which is (18 - 13) / 2 = 2 pixels down; the active tab's
    // text sits one pixel lower within its taller tab.
    const int textY = tab.y + (kTabHeight - 2 - kLineHeight) / 2 + (active ? 1 : 0);
    if (tabs.state.enabled) {
      TextLine(cr, title, tab.x, textY, tab.width, TextAlign::kCenter, kText);
    } else {
      TextLineDisabled(cr, title, tab.x, textY, tab.width, TextAlign::kCenter);
    }
    // activeTab keeps a width of 0 if `active` matches no index, and then no focus rectangle is
    // drawn.
    if (active) activeTab = tab;
    x += width;
  }
  if (activeTab.width > 0 && tabs.state.focused)
    FocusRect(cr, {activeTab.x + 3, activeTab.y + 3, activeTab.width - 6, activeTab.height - 5});
}

void Draw(cairo_t* cr, const Separator& separator) {
  const Rect& r = separator.rect;
  // A shadow line over a highlight line gives a 2-pixel etched rule.
  HLine(cr, r.x, r.y, r.width, kShadow3d);
  HLine(cr, r.x, r.y + 1, r.width, kHighlight3d);
}

void Draw(cairo_t* cr, const StaticText& text) {
  const Rect& r = text.rect;
  cairo_save(cr);
  cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  cairo_clip(cr);
  int y = r.y;
  // Each wrapped line takes kLineHeight; lines past the rect's height are cut off by the clip.
  for (const std::string& line : TextWrap(cr, TextWithoutMnemonics(text.text), r.width)) {
    if (text.state.enabled) {
      TextLine(cr, line, r.x, y, r.width, text.align, kText);
    } else {
      TextLineDisabled(cr, line, r.x, y, r.width, text.align);
    }
    y += kLineHeight;
  }
  cairo_restore(cr);
}

void Draw(cairo_t* cr, const StaticBitmap& bitmap) {
  // The pixel data must hold 3 bytes per pixel; for example, a 4×2 picture needs 24 bytes, and
  // otherwise nothing is drawn.
  if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.rgb.size() < static_cast<size_t>(bitmap.width) * bitmap.height * 3) return;
  // RGB24 keeps each pixel in a 32-bit word with the top byte unused, and rows may be padded,
  // hence the stride. The surface is flushed before direct writes and marked dirty after them.
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, bitmap.width, bitmap.height);
  cairo_surface_flush(image);
  unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  for (int y = 0; y < bitmap.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < bitmap.width; ++x) {
      const uint8_t* p = &bitmap.rgb[(static_cast<size_t>(y) * bitmap.width + x) * 3];
      // Each pixel is packed as red << 16 | green << 8 | blue, the layout RGB24 expects.
      row[x] = (static_cast<uint32_t>(p[0]) << 16) | (p[1] << 8) | p[2];
    }
  }
  cairo_surface_mark_dirty(image);
  const Rect& r = bitmap.rect;
  cairo_save(cr);
  cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  cairo_clip(cr);
  cairo_translate(cr, r.x, r.y);
  // The picture is scaled to fill the rect; for example, 16×16 into 32×32 doubles it. PAD repeats
  // the edge pixels so the smoothing does not fade the border.
  cairo_scale(cr, static_cast<double>(r.width) / bitmap.width, static_cast<double>(r.height) / bitmap.height);
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(image);
}

}  // namespace kelo::platform::paint
