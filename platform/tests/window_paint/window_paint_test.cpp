// The painter's pictures: properties a person would check that hold whatever the font, and
// one comparison with a reference picture, with a tolerance for font differences.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "picture_compare.h"
#include "sample_pictures.h"
#include "window_paint/message_box_picture.h"
#include "window_paint/window_picture.h"

namespace {

using namespace kelo::platform::paint;

constexpr uint32_t kClassicFace = 0xD4D0C8;

int Luminance(uint32_t rgb) { return (((rgb >> 16) & 0xFF) * 30 + ((rgb >> 8) & 0xFF) * 59 + (rgb & 0xFF) * 11) / 100; }

// The darkest pixel inside r.
int Darkest(const PictureImage& image, const Rect& r) {
  int darkest = 255;
  for (int y = r.y; y < r.y + r.height; ++y) {
    for (int x = r.x; x < r.x + r.width; ++x) darkest = std::min(darkest, Luminance(image.At(x, y)));
  }
  return darkest;
}

// A window holding only the given elements.
Picture WindowWith(std::vector<Element> elements, int width = 240, int height = 140) {
  Picture picture;
  picture.frame = {{0, 0, width, height}, "Test", true, true, false};
  picture.elements = std::move(elements);
  return picture;
}

TEST(WindowPaintTest, SamplesRenderAtTheFrameSizeAndWriteAsPng) {
  const struct {
    const char* name;
    Picture picture;
  } samples[] = {
      {"property_sheet", samples::PropertySheet()},
      {"wizard", samples::Wizard()},
      {"message_box", MessageBoxPicture({"Label Printer",
                                         "The printer is out of labels.\nLoad a new roll and press Retry.",
                                         IconKind::kError,
                                         {"&Retry", "Cancel"},
                                         0})},
  };
  for (const auto& sample : samples) {
    const PictureImage image = PictureRender(sample.picture);
    EXPECT_EQ(image.width, sample.picture.frame.rect.width);
    EXPECT_EQ(image.height, sample.picture.frame.rect.height);
    const std::string path = std::string(PAINT_OUTPUT_DIR) + "/" + sample.name + ".png";
    ASSERT_TRUE(PictureImageWritePng(image, path));
    const auto back = PictureImageReadPng(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, image.width);
    EXPECT_EQ(back->pixels, image.pixels) << sample.name;
  }
  EXPECT_FALSE(PictureImageReadPng(std::string(PAINT_OUTPUT_DIR) + "/no_such_picture.png"));
}

TEST(WindowPaintTest, FaceFillsTheClientAreaWhereNothingIsDrawn) {
  const PictureImage image = PictureRender(WindowWith({}));
  const Rect client = FrameClientRect({0, 0, 240, 140});
  EXPECT_EQ(client.x, 3);
  EXPECT_EQ(client.y, 3 + 19);
  for (int y = client.y; y < client.y + client.height; y += 7) {
    for (int x = client.x; x < client.x + client.width; x += 7) ASSERT_EQ(image.At(x, y), kClassicFace) << x << "," << y;
  }
  // The caption bar of an active window is blue at its start.
  const uint32_t caption = image.At(5, 10);
  EXPECT_GT(caption & 0xFF, (caption >> 16) & 0xFF);
}

TEST(WindowPaintTest, ButtonsShowDefaultPressedAndDisabled) {
  const Rect plain{20, 40, 75, 23}, chosen{110, 40, 75, 23}, pressed{20, 80, 75, 23};
  State defaultState, pressedState;
  defaultState.defaultButton = true;
  pressedState.pressed = true;
  const PictureImage image = PictureRender(WindowWith(
      {{PushButton{plain, "", {}}, {}}, {PushButton{chosen, "", defaultState}, {}}, {PushButton{pressed, "", pressedState}, {}}}));
  // Raised: lit at the top-left, dark at the bottom-right; the face inside.
  EXPECT_EQ(image.At(plain.x, plain.y), 0xFFFFFFu);
  EXPECT_EQ(image.At(plain.x + plain.width - 1, plain.y + plain.height - 1), 0x404040u);
  EXPECT_EQ(image.At(plain.x + 10, plain.y + 5), kClassicFace);
  // The default button has a black frame around the raised edge.
  EXPECT_EQ(image.At(chosen.x, chosen.y + 5), 0x000000u);
  EXPECT_EQ(image.At(chosen.x + 1, chosen.y + 5), 0xFFFFFFu);
  // Pressed: black frame, then a grey one, and no light edge.
  EXPECT_EQ(image.At(pressed.x, pressed.y + 5), 0x000000u);
  EXPECT_EQ(image.At(pressed.x + 1, pressed.y + 5), 0x808080u);
  EXPECT_EQ(image.At(pressed.x + 2, pressed.y + 5), kClassicFace);
}

TEST(WindowPaintTest, CheckedMarksAreDarkerThanTheirBoxes) {
  State checked;
  checked.checked = true;
  const Rect boxChecked{20, 40, 100, 16}, boxClear{20, 60, 100, 16}, radioChecked{130, 40, 100, 16}, radioClear{130, 60, 100, 16};
  const PictureImage image = PictureRender(WindowWith({{CheckBox{boxChecked, "", checked}, {}},
                                                       {CheckBox{boxClear, "", {}}, {}},
                                                       {RadioButton{radioChecked, "", checked}, {}},
                                                       {RadioButton{radioClear, "", {}}, {}}}));
  // The box is 13 pixels square, vertically centred, with a 2-pixel edge around a white inside.
  auto inside = [](const Rect& r) { return Rect{r.x + 2, r.y + (r.height - 13) / 2 + 2, 9, 9}; };
  EXPECT_LT(Darkest(image, inside(boxChecked)), 64);
  EXPECT_EQ(Darkest(image, inside(boxClear)), 255);
  EXPECT_EQ(image.At(inside(boxClear).x + 4, inside(boxClear).y + 4), 0xFFFFFFu);
  // The radio button's dot sits at the centre of its 12-pixel circle.
  auto centre = [](const Rect& r) { return Rect{r.x + 5, r.y + (r.height - 12) / 2 + 5, 2, 2}; };
  EXPECT_LT(Darkest(image, centre(radioChecked)), 64);
  EXPECT_GT(Darkest(image, centre(radioClear)), 200);
}

TEST(WindowPaintTest, TrackbarThumbAndTicksSitWherePositionsSay) {
  const Rect r{10, 40, 200, 28};
  for (int position : {-3, 0, 1, 3}) {
    Trackbar trackbar{r, -3, 3, position, {-3, 0, 3}, {}};
    const PictureImage image = PictureRender(WindowWith({{trackbar, {}}}));
    // The documented mapping, computed here on its own.
    auto xOf = [&](int value) { return (r.x + 13) + (value + 3) * ((r.x + r.width - 1 - 13) - (r.x + 13)) / 6; };
    const int cx = xOf(position);
    SCOPED_TRACE(position);
    // The thumb's body: lit left side, dark right side, face between.
    const int bodyY = r.y + 2 + 6;
    EXPECT_EQ(image.At(cx - 5, bodyY), 0xFFFFFFu);
    EXPECT_EQ(image.At(cx + 5, bodyY), 0x404040u);
    EXPECT_EQ(image.At(cx, bodyY), kClassicFace);
    EXPECT_EQ(TrackbarX(trackbar, position), cx);
    // Ticks below the thumb, at their positions, and nothing between them.
    const int tickY = r.y + 2 + 12 + 5 + 2 + 1;
    for (int tick : {-3, 0, 3}) EXPECT_EQ(image.At(xOf(tick), tickY), 0x000000u) << "tick " << tick;
    EXPECT_EQ(image.At((xOf(-3) + xOf(0)) / 2, tickY), kClassicFace);
  }
}

TEST(WindowPaintTest, DisabledTextIsLighterThanEnabledText) {
  State disabled;
  disabled.enabled = false;
  const std::string text = "Print density";
  const Rect on{20, 40, 150, 13}, off{20, 60, 150, 13}, checkOn{20, 80, 150, 16}, checkOff{20, 100, 150, 16};
  const PictureImage image = PictureRender(WindowWith({{StaticText{on, text, TextAlign::kLeft, {}}, {}},
                                                       {StaticText{off, text, TextAlign::kLeft, disabled}, {}},
                                                       {CheckBox{checkOn, text, {}}, {}},
                                                       {CheckBox{checkOff, text, disabled}, {}}}));
  EXPECT_LT(Darkest(image, on), 60);
  EXPECT_GT(Darkest(image, off), 100);
  const Rect labelOn{checkOn.x + 17, checkOn.y, 120, 16}, labelOff{checkOff.x + 17, checkOff.y, 120, 16};
  EXPECT_LT(Darkest(image, labelOn), 60);
  EXPECT_GT(Darkest(image, labelOff), 100);
}

TEST(WindowPaintTest, StaticTextAlignsAndWraps) {
  const Rect left{10, 30, 200, 13}, right{10, 50, 200, 13}, wrapped{10, 70, 90, 60};
  const PictureImage image =
      PictureRender(WindowWith({{StaticText{left, "Left", TextAlign::kLeft, {}}, {}},
                                {StaticText{right, "Right", TextAlign::kRight, {}}, {}},
                                {StaticText{wrapped, "one two three four five six seven", TextAlign::kLeft, {}}, {}}}));
  // Ink in the left half only for left text, the right half only for right text.
  EXPECT_LT(Darkest(image, {left.x, left.y, 100, 13}), 100);
  EXPECT_EQ(Darkest(image, {left.x + 100, left.y, 100, 13}), Luminance(kClassicFace));
  EXPECT_EQ(Darkest(image, {right.x, right.y, 100, 13}), Luminance(kClassicFace));
  EXPECT_LT(Darkest(image, {right.x + 100, right.y, 100, 13}), 100);
  // Too long for one line of 90 pixels: a second and third line carry ink.
  EXPECT_LT(Darkest(image, {wrapped.x, wrapped.y + 13, 90, 13}), 100);
  EXPECT_LT(Darkest(image, {wrapped.x, wrapped.y + 26, 90, 13}), 100);
}

TEST(WindowPaintTest, BitmapsAreZoomedIntoTheirRectangle) {
  // Two by two: red, green / blue, white, shown at 40 by 40.
  StaticBitmap bitmap{{20, 30, 40, 40}, 2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}};
  const PictureImage image = PictureRender(WindowWith({{bitmap, {}}}));
  EXPECT_EQ(image.At(22, 32), 0xFF0000u);
  EXPECT_EQ(image.At(57, 32), 0x00FF00u);
  EXPECT_EQ(image.At(22, 67), 0x0000FFu);
  EXPECT_EQ(image.At(57, 67), 0xFFFFFFu);
  EXPECT_EQ(image.At(19, 32), kClassicFace);  // nothing outside its rectangle
  EXPECT_EQ(image.At(61, 32), kClassicFace);
}

TEST(WindowPaintTest, SelectionsAndTabsStandOut) {
  State focused;
  focused.focused = true;
  const Rect view{10, 30, 200, 80};
  const ListView listView{view, {{"Name", 100, TextAlign::kLeft}, {"Size", 60, TextAlign::kRight}}, {{"a", "1"}, {"b", "2"}}, 1, focused};
  const Rect tabs{10, 30, 220, 100};
  const PictureImage viewImage = PictureRender(WindowWith({{listView, {}}}));
  // Header row 17 pixels high under the 2-pixel edge, rows of 16: row 1 starts at 2 + 17 + 16.
  EXPECT_EQ(viewImage.At(view.x + 150, view.y + 2 + 17 + 16 + 8), 0x0A246Au);
  EXPECT_EQ(viewImage.At(view.x + 150, view.y + 2 + 17 + 8), 0xFFFFFFu);
  EXPECT_EQ(viewImage.At(view.x + 50, view.y + 2), 0xFFFFFFu);  // the header's lit top edge
  EXPECT_EQ(viewImage.At(view.x + 50, view.y + 10), kClassicFace);

  // The active tab stands two pixels higher than the others.
  const PictureImage first = PictureRender(WindowWith({{TabRow{tabs, {"One", "Two"}, 0, {}}, {}}}));
  const PictureImage second = PictureRender(WindowWith({{TabRow{tabs, {"One", "Two"}, 1, {}}, {}}}));
  const int firstTabX = tabs.x + 2 + 10;
  EXPECT_EQ(first.At(firstTabX, tabs.y), 0xFFFFFFu);
  EXPECT_EQ(second.At(firstTabX, tabs.y), kClassicFace);
  EXPECT_EQ(second.At(firstTabX, tabs.y + 2), 0xFFFFFFu);
}

TEST(WindowPaintTest, MessageBoxLaysOutIconTextAndButtons) {
  const Picture box = MessageBoxPicture({"Title", "Short text.", IconKind::kError, {"OK", "Cancel"}, 1});
  ASSERT_EQ(box.elements.size(), 4u);
  const auto& icon = std::get<Icon>(box.elements[0].kind);
  const auto& ok = std::get<PushButton>(box.elements[2].kind);
  const auto& cancel = std::get<PushButton>(box.elements[3].kind);
  EXPECT_FALSE(ok.state.defaultButton);
  EXPECT_TRUE(cancel.state.defaultButton);
  EXPECT_EQ(ok.rect.y, cancel.rect.y);
  EXPECT_LT(ok.rect.x + ok.rect.width, cancel.rect.x);
  EXPECT_GE(ok.rect.y, icon.rect.y + icon.rect.height);
  // The buttons are centred in the window.
  const int left = ok.rect.x, right = box.frame.rect.width - (cancel.rect.x + cancel.rect.width);
  EXPECT_LE(std::abs(left - right), 1);
  const PictureImage image = PictureRender(box);
  EXPECT_EQ(image.At(icon.rect.x + 6, icon.rect.y + 16), 0xFF0000u);  // the red disc, left of its cross
  EXPECT_EQ(image.At(cancel.rect.x, cancel.rect.y + 5), 0x000000u);   // the default button's frame
}

TEST(WindowPaintTest, MatchesTheReferencePicture) {
  const PictureImage image = PictureRender(samples::Reference());
  PictureImageWritePng(image, std::string(PAINT_OUTPUT_DIR) + "/reference_now.png");
  const auto reference = PictureImageReadPng(std::string(PAINT_REFERENCE_DIR) + "/reference.png");
  ASSERT_TRUE(reference);
  ASSERT_EQ(reference->width, image.width);
  ASSERT_EQ(reference->height, image.height);
  const size_t differing = kelo::testing::PixelsDiffering(image.pixels, reference->pixels, kelo::testing::kPictureChannelTolerance);
  EXPECT_LE(static_cast<double>(differing), kelo::testing::kPictureDifferingShare * static_cast<double>(image.pixels.size()))
      << differing << " pixels differ; this machine's picture is " << PAINT_OUTPUT_DIR << "/reference_now.png";
}

}  // namespace
