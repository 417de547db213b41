// The committed sample pictures are what their generators draw: a change to one without the
// other fails here.
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "kelo_process.h"
#include "kelo_test_support.h"

namespace {

struct Picture {
  unsigned width = 0;
  unsigned height = 0;
  std::vector<png_byte> rgb;
};

bool PictureRead(const std::string& path, Picture* picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  picture->width = image.width;
  picture->height = image.height;
  picture->rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, picture->rgb.data(), 0, nullptr) != 0;
}

class LabelSample : public kelo::testing::MachineTest {};

TEST_F(LabelSample, TheCommittedPictureIsTheGeneratorsAt300DpiFor100Millimetres) {
  const std::string drawn = root() + "/label.png";
  ASSERT_EQ(kelo::testing::KeloRun(KELO_LABEL_GEN, {drawn}, root()).exitCode, 0);
  Picture fresh, committed;
  ASSERT_TRUE(PictureRead(drawn, &fresh));
  ASSERT_TRUE(PictureRead(KELO_LABEL_SAMPLE, &committed));
  // 100 mm at 300 dpi: 100 / 25.4 * 300 = 1181.1 pixels.
  EXPECT_EQ(committed.width, 1181u);
  EXPECT_EQ(committed.height, 1181u);
  EXPECT_EQ(fresh.width, committed.width);
  EXPECT_EQ(fresh.height, committed.height);
  EXPECT_TRUE(fresh.rgb == committed.rgb) << "regenerate samples/label-100x100.png with label_gen";
}

TEST_F(LabelSample, TheCommittedProductPictureIsTheGenerators) {
  const std::string drawn = root() + "/product.bmp";
  ASSERT_EQ(std::system((std::string(KELO_PRODUCT_PICTURE_GEN) + " " + drawn).c_str()), 0);
  const std::string fresh = kelo::testing::ReadHostFile(drawn);
  const std::string committed = kelo::testing::ReadHostFile(KELO_PRODUCT_PICTURE);
  // 150 x 150 pixels of 3 bytes, rows of 452 bytes (a multiple of 4), behind 54 bytes of headers.
  EXPECT_EQ(committed.size(), 54u + 452u * 150u);
  EXPECT_TRUE(fresh == committed) << "regenerate uiext/resources/zunares_product.bmp with product_picture_gen";
}

TEST_F(LabelSample, TheCommittedPreviewPictureIsTheGenerators) {
  const std::string drawn = root() + "/preview.bmp";
  ASSERT_EQ(std::system((std::string(KELO_PREVIEW_PICTURE_GEN) + " " + drawn).c_str()), 0);
  const std::string fresh = kelo::testing::ReadHostFile(drawn);
  const std::string committed = kelo::testing::ReadHostFile(KELO_PREVIEW_PICTURE);
  // 240 x 159 pixels of 3 bytes, rows of 720 bytes, behind 54 bytes of headers: 114534 bytes.
  EXPECT_EQ(committed.size(), 114534u);
  EXPECT_TRUE(fresh == committed) << "regenerate uiext/resources/preview_picture.bmp with preview_picture_gen";
}

}  // namespace
