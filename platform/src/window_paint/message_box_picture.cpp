/*
 * Builds the picture of a message box from its content, sizing everything from measured text. The
 * text is first wrapped on a scratch context to get its widest line and height. The client size is
 * then the widest of three things: the text beside the icon, the row of buttons, and the bold
 * title. The frame goes at (0, 0), and the icon, text and buttons are placed inside its client
 * area. The Measure helper owns a 1×1 surface used only for font metrics; nothing is painted on
 * it.
 */
#include "window_paint/message_box_picture.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "window_paint/paint_canvas.h"

namespace kelo::platform::paint {
namespace {

constexpr int kMargin = 11;
constexpr int kIconSize = 32;
constexpr int kIconGap = 12;
// Wrap width for the message text; a single word wider than this still gets a line of its own and
// widens the box.
constexpr int kTextWidthMax = 330;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
constexpr int kButtonsAbove = 14;  // space between the text and the buttons

// Measures text in the dialog font on a scratch surface.
class Measure {
 public:
  // FontSelect runs at once so every measurement uses the dialog font; the destructor frees the
  // context before the surface it draws on.
  Measure() : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1)), cr_(cairo_create(surface_)) { FontSelect(cr_); }
  ~Measure() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  Measure(const Measure&) = delete;
  Measure& operator=(const Measure&) = delete;
  cairo_t* Context() const { return cr_; }

 private:
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

}  // namespace

Picture MessageBoxPicture(const MessageBoxContent& content) {
  Measure measure;
  cairo_t* cr = measure.Context();
  // textWidth is the widest wrapped line rounded up, so the box hugs short text instead of always
  // taking the full 330 pixels.
  const std::vector<std::string> lines = TextWrap(cr, content.text, kTextWidthMax);
  int textWidth = 0;
  for (const std::string& line : lines) textWidth = std::max(textWidth, static_cast<int>(std::ceil(TextWidth(cr, line))));
  const int textHeight = static_cast<int>(lines.size()) * kLineHeight;

  // The text starts after the 11-pixel margin, plus 44 more when there is an icon.
  const int textLeft = kMargin + (content.icon ? kIconSize + kIconGap : 0);
  const int topHeight = std::max(textHeight, content.icon ? kIconSize : 0);
  // The text is centred against the icon: one line of 13 pixels beside a 32-pixel icon gives
  // textTop = 11 + (32 - 13) / 2 = 20.
  const int textTop = kMargin + (topHeight - textHeight) / 2;
  // Each button takes 81 pixels less the trailing gap, so two buttons give 156; no buttons gives
  // -6, which the max below ignores.
  const int buttonsWidth = static_cast<int>(content.buttons.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
  // The title is measured in bold because the caption draws it that way; the extra 40 pixels leave
  // room for the close button and padding.
  FontSelect(cr, true);
  const int titleWidth = static_cast<int>(std::ceil(TextWidth(cr, content.title))) + 40;
  const int clientWidth = std::max({textLeft + textWidth + kMargin, buttonsWidth + 2 * kMargin, titleWidth});
  // With one line and an icon, topHeight is 32, buttonsTop is 57 and clientHeight is 91.
  const int buttonsTop = kMargin + topHeight + kButtonsAbove;
  const int clientHeight = buttonsTop + kButtonHeight + kMargin;

  Picture picture;
  // The frame adds 3 pixels of border on each side and the caption on top, so it is 6 pixels wider
  // and 25 pixels taller than the client area.
  picture.frame.rect = {0, 0, clientWidth + 2 * kFrameBorder, clientHeight + 2 * kFrameBorder + kCaptionHeight};
  picture.frame.title = content.title;
  const Rect client = FrameClientRect(picture.frame.rect);
  if (content.icon) picture.elements.push_back({Icon{{client.x + kMargin, client.y + kMargin, kIconSize, kIconSize}, *content.icon}, {}});
  picture.elements.push_back(
      {StaticText{{client.x + textLeft, client.y + textTop, textWidth + 1, textHeight}, content.text, TextAlign::kLeft, {}}, {}});
  // The row of buttons is centred in the client width.
  int x = client.x + (clientWidth - buttonsWidth) / 2;
  for (size_t i = 0; i < content.buttons.size(); ++i) {
    State state;
    // Only the default button is shown focused; an index outside the buttons marks none of them.
    state.defaultButton = static_cast<int>(i) == content.defaultButton;
    state.focused = state.defaultButton;
    picture.elements.push_back({PushButton{{x, client.y + buttonsTop, kButtonWidth, kButtonHeight}, content.buttons[i], state}, {}});
    x += kButtonWidth + kButtonGap;
  }
  return picture;
}

}  // namespace kelo::platform::paint
