// Trackbars and up-down arrows.
#include <algorithm>

#include "window_paint/classic_colours.h"
#include "window_paint/element_painters.h"
#include "window_paint/paint_canvas.h"

namespace kelo::platform::paint {
namespace {

// Worked size: with cx 50 the thumb spans columns 45 to 55, which is 11 pixels.
constexpr int kThumbHalf = 5;   // the thumb is 11 pixels wide
constexpr int kThumbTop = 2;    // from the top of the control
constexpr int kThumbBody = 12;  // the square part
constexpr int kThumbPoint = 5;  // the point below it
constexpr int kTickLength = 3;

void Thumb(cairo_t* cr, int cx, int top) {
  const int left = cx - kThumbHalf;
  const int right = cx + kThumbHalf;
  const int bodyBottom = top + kThumbBody - 1;
  FillRect(cr, {left, top, right - left + 1, kThumbBody}, kFace);
  // The point's fill narrows by two pixels a row: with left 45 and right 55, the rows below the
  // body are 9, 7, 5 and 3 pixels wide, starting at 46, 47, 48 and 49.
  for (int i = 1; i < kThumbPoint; ++i) FillRect(cr, {left + i, bodyBottom + i, right - left + 1 - 2 * i, 1}, kFace);
  HLine(cr, left, top, right - left, kHighlight3d);
  VLine(cr, left, top, kThumbBody, kHighlight3d);
  VLine(cr, right, top, kThumbBody, kDarkShadow3d);
  VLine(cr, right - 1, top + 1, kThumbBody - 1, kShadow3d);
  // The outline runs one row further than the fill. At i equal to kThumbPoint both edges land on
  // cx, and the dark shadow is drawn second, so the tip pixel ends up dark.
  for (int i = 1; i <= kThumbPoint; ++i) {
    FillRect(cr, {left + i, bodyBottom + i, 1, 1}, kHighlight3d);
    FillRect(cr, {right - i, bodyBottom + i, 1, 1}, kDarkShadow3d);
    if (i < kThumbPoint) FillRect(cr, {right - i - 1, bodyBottom + i, 1, 1}, kShadow3d);
  }
}

}  // namespace

// Maps a position linearly onto the inset travel. For example, with left 10, right 110, range 0 to
// 4 and position 3, the result is 10 + 3 * 100 / 4 = 85. Positions outside the range are clamped
// to the ends. The product is taken in long long so that wide ranges cannot overflow int.
int TrackbarX(const Trackbar& trackbar, int position) {
  const int left = trackbar.rect.x + kTrackbarInset;
  const int right = trackbar.rect.x + trackbar.rect.width - 1 - kTrackbarInset;
  // An empty or inverted range puts everything at the left end, which also avoids dividing by
  // zero.
  if (trackbar.maximum <= trackbar.minimum) return left;
  const int clamped = std::clamp(position, trackbar.minimum, trackbar.maximum);
  return left +
         static_cast<int>(static_cast<long long>(clamped - trackbar.minimum) * (right - left) / (trackbar.maximum - trackbar.minimum));
}

void Draw(cairo_t* cr, const Trackbar& trackbar) {
  const Rect& r = trackbar.rect;
  const int top = r.y + kThumbTop;
  // The channel runs under the thumb's body, from end to end of the thumb's travel.
  EdgeSunken(cr, {r.x + kTrackbarInset - kThumbHalf - 3, top + 4, r.width - 2 * (kTrackbarInset - kThumbHalf - 3), 4});
  const uint32_t ink = trackbar.state.enabled ? kText : kGrayText;
  // Ticks start two pixels below the tip of the thumb's point.
  const int tickTop = top + kThumbBody + kThumbPoint + 2;
  for (int tick : trackbar.ticks) VLine(cr, TrackbarX(trackbar, tick), tickTop, kTickLength, ink);
  // The thumb is drawn after the channel and the ticks so that it covers them.
  Thumb(cr, TrackbarX(trackbar, trackbar.position), top);
  if (trackbar.state.focused) FocusRect(cr, r);
}

void ArrowGlyph(cairo_t* cr, int cx, int cy, int width, bool up, bool enabled) {
  // For a width of 5 there are 3 rows. The half widths run 0, 1, 2 for an up arrow, giving rows 1,
  // 3 and 5 pixels wide, and reverse for a down arrow. The top row sits rows / 2 above cy.
  const int rows = (width + 1) / 2;
  auto draw = [&](int dx, int dy, uint32_t rgb) {
    for (int row = 0; row < rows; ++row) {
      const int half = up ? row : rows - 1 - row;
      FillRect(cr, {cx - half + dx, cy - rows / 2 + row + dy, 2 * half + 1, 1}, rgb);
    }
  };
  // A disabled arrow gets a highlight copy one pixel down and right under the gray one, giving an
  // etched look.
  if (!enabled) draw(1, 1, kHighlight3d);
  draw(0, 0, enabled ? kText : kGrayText);
}

void Draw(cairo_t* cr, const UpDown& upDown) {
  const Rect& r = upDown.rect;
  const int half = r.height / 2;
  // The upper half gets the rounded-down half of the height and the lower half the rest, so a
  // height of 21 splits into 10 and 11.
  const Rect halves[2] = {{r.x, r.y, r.width, half}, {r.x, r.y + half, r.width, r.height - half}};
  const bool pressed[2] = {upDown.upPressed, upDown.downPressed};
  for (int i = 0; i < 2; ++i) {
    const Rect& button = halves[i];
    FillRect(cr, button, kFace);
    if (pressed[i]) {
      FrameRect(cr, button, kShadow3d);
    } else {
      EdgeRaised(cr, button);
    }
    // A pressed button shows a flat shadow frame instead of a raised edge, and its glyph moves one
    // pixel down and right.
    const int shift = pressed[i] ? 1 : 0;
    ArrowGlyph(cr, button.x + button.width / 2 + shift, button.y + button.height / 2 + shift, 5, i == 0, upDown.state.enabled);
  }
}

}  // namespace kelo::platform::paint
