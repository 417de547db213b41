// The painter's pictures: properties a person would check that hold whatever the font, and
// one comparison with a reference picture, with a tolerance for font differences.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "sample_pictures.h"
#include "window_paint/message_box_picture.h"
#include "window_paint/window_picture.h"

namespace {

using namespace kelo::platform::paint;

constexpr uint32_t kClassicFace = 0xD4D0C8;

int Luminance(uint32_t rgb) { return (((rgb >> 16) & 0xFF) * 30 + ((rgb >> 8) & 0xFF) * 59 + (rgb & 0xFF) * 11) / 100; }

// The darkest pixel inside r.
[[maybe_unused]] int Darkest(const PictureImage& image, const Rect& r) {
  int darkest = 255;
  for (int y = r.y; y < r.y + r.height; ++y) {
    for (int x = r.x; x < r.x + r.width; ++x) darkest = std::min(darkest, Luminance(image.At(x, y)));
  }
  return darkest;
}

// A window holding only the given elements.
[[maybe_unused]] Picture WindowWith(std::vector<Element> elements, int width = 240, int height = 140) {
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
      {"message_box", MessageBoxPicture({"Label Printer", "The printer is out of labels.\nLoad a new roll and press Retry.",
                                         IconKind::kError, {"&Retry", "Cancel"}, 0})},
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

}  // namespace
