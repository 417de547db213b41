// Push buttons, check boxes, radio buttons and group boxes.
#include <cmath>

#include <algorithm>

#include "window_paint/classic_colours.h"
#include "window_paint/element_painters.h"
#include "window_paint/paint_canvas.h"

namespace kelo::platform::paint {
namespace {

// The check box square and the gap before a label, in pixels; LabelBeside places radio button
// labels with them as well.
constexpr int kBoxSize = 13;
constexpr int kTextGap = 4;

// The tick of a checked box, seven pixels square, row by row.
constexpr const char* kCheckMark[] = {
    "......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#....",
};

// The label runs from after the box and gap to the right edge, centred vertically. The focus
// rectangle hugs the text: 40.2 pixels of text gives a rectangle 44 wide, never wider than the
// label area plus one.
void LabelBeside(cairo_t* cr, const Rect& rect, const std::string& text, const State& state) {
  const std::string label = TextWithoutMnemonics(text);
  const int x = rect.x + kBoxSize + kTextGap;
  const int y = rect.y + (rect.height - kLineHeight) / 2;
  const int width = rect.x + rect.width - x;
  if (state.enabled) {
    TextLine(cr, label, x, y, width, TextAlign::kLeft, kText);
  } else {
    TextLineDisabled(cr, label, x, y, width, TextAlign::kLeft);
  }
  if (state.focused && !label.empty()) {
    const int textWidth = static_cast<int>(std::ceil(TextWidth(cr, label)));
    FocusRect(cr, {x - 1, y - 1, std::min(textWidth + 3, width + 1), kLineHeight + 2});
  }
}

}  // namespace

void Draw(cairo_t* cr, const PushButton& button) {
  const Rect& r = button.rect;
  FillRect(cr, r, kFace);
  // A default, pressed or focused button gets an outer black frame, and its raised edge moves one
  // pixel in.
  const bool framed = button.state.defaultButton || button.state.pressed || button.state.focused;
  if (button.state.pressed) {
    FrameRect(cr, r, kText);
    FrameRect(cr, Inset(r, 1), kShadow3d);
  } else if (framed) {
    FrameRect(cr, r, kText);
    EdgeRaised(cr, Inset(r, 1));
  } else {
    EdgeRaised(cr, r);
  }
  const std::string label = TextWithoutMnemonics(button.text);
  // A pressed label moves one pixel down, and one pixel right only when enabled.
  const int shift = button.state.pressed ? 1 : 0;
  const int y = r.y + (r.height - kLineHeight) / 2 + shift;
  if (button.state.enabled) {
    TextLine(cr, label, r.x + shift, y, r.width, TextAlign::kCenter, kText);
  } else {
    TextLineDisabled(cr, label, r.x, y, r.width, TextAlign::kCenter);
  }
  if (button.state.focused) FocusRect(cr, Inset(r, 4));
}

void Draw(cairo_t* cr, const CheckBox& box) {
  const Rect square{box.rect.x, box.rect.y + (box.rect.height - kBoxSize) / 2, kBoxSize, kBoxSize};
  EdgeSunken(cr, square);
  // The sunken edge takes 2 pixels, leaving a 9 by 9 well, and the 7 by 7 tick starts one pixel
  // in, centring it.
  const Rect inside = Inset(square, 2);
  FillRect(cr, inside, box.state.enabled && !box.state.pressed ? kWindow : kFace);
  if (box.state.checked) {
    const uint32_t ink = box.state.enabled ? kText : kGrayText;
    for (int row = 0; row < 7; ++row) {
      for (int column = 0; column < 7; ++column) {
        if (kCheckMark[row][column] == '#') FillRect(cr, {inside.x + 1 + column, inside.y + 1 + row, 1, 1}, ink);
      }
    }
  }
  LabelBeside(cr, box.rect, box.text, box.state);
}

void Draw(cairo_t* cr, const RadioButton& radio) {
  const double cx = radio.rect.x + 6;
  // The circle is 12 pixels across, centred vertically by integer division, with its centre 6
  // pixels from the left.
  const double cy = radio.rect.y + (radio.rect.height - 12) / 2 + 6;
  auto arc = [&](double radius, double from, double to, uint32_t rgb) {
    SetColour(cr, rgb);
    cairo_set_line_width(cr, 1.0);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, radius, from, to);
    cairo_stroke(cr);
  };
  constexpr double kPi = 3.14159265358979323846;
  // Lit from the top-left: the upper-left half of the ring dark, the lower-right half light.
  arc(5.5, 0.75 * kPi, 1.75 * kPi, kShadow3d);
  arc(5.5, -0.25 * kPi, 0.75 * kPi, kHighlight3d);
  arc(4.5, 0.75 * kPi, 1.75 * kPi, kDarkShadow3d);
  arc(4.5, -0.25 * kPi, 0.75 * kPi, kLight3d);
  // The well of radius 4 fills inside the inner ring, in the face colour when disabled or pressed,
  // as the check box does.
  const uint32_t inside = radio.state.enabled && !radio.state.pressed ? kWindow : kFace;
  SetColour(cr, inside);
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, 4.0, 0, 2 * kPi);
  cairo_fill(cr);
  if (radio.state.checked) {
    SetColour(cr, radio.state.enabled ? kText : kGrayText);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, 2.0, 0, 2 * kPi);
    cairo_fill(cr);
  }
  LabelBeside(cr, radio.rect, radio.text, radio.state);
}

void Draw(cairo_t* cr, const GroupBox& group) {
  const Rect& r = group.rect;
  // The etched line runs through the middle of the label's line, and the frame's height shrinks by
  // the same amount so its bottom stays at the rectangle's bottom.
  const int lineY = r.y + kLineHeight / 2;
  EtchedFrame(cr, {r.x, lineY, r.width, r.height - (lineY - r.y)});
  const std::string label = TextWithoutMnemonics(group.text);
  if (label.empty()) return;
  const int textWidth = static_cast<int>(std::ceil(TextWidth(cr, label)));
  // A face-coloured band from x + 6, two pixels wider than the text on each side, breaks the line
  // behind the label; its width is capped at the rectangle's width less 8.
  FillRect(cr, {r.x + 6, r.y, std::min(textWidth + 4, r.width - 8), kLineHeight}, kFace);
  if (group.state.enabled) {
    TextLine(cr, label, r.x + 8, r.y, r.width - 10, TextAlign::kLeft, kText);
  } else {
    TextLineDisabled(cr, label, r.x + 8, r.y, r.width - 10, TextAlign::kLeft);
  }
}

}  // namespace kelo::platform::paint
