// `kelo print` in its parts and as a user runs it: the options it reads, where it places a
// picture, the settings record it builds, the pictures it reads, and its refusals.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "kelo_process.h"
#include "kelo_test_support.h"
#include "picture_place.h"
#include "png_picture.h"
#include "print_request.h"
#include "print_settings.h"

namespace kelo::cli {
namespace {

bool RequestRead(std::vector<std::string_view> args, PrintRequest* request, std::string* error) {
  ParsedOptions options;
  return OptionsParse(args, PrintOptionsKnown(), false, &options, error) && PrintRequestRead(options, request, error);
}

TEST(PrintRequestTest, EveryOptionBecomesItsSettingsValue) {
  PrintRequest request;
  std::string error;
  ASSERT_TRUE(RequestRead({"a.png", "--copies", "3", "--orientation", "landscape", "--material", "Matte Paper", "--quality", "draft",
                           "--mirror", "--rotate-180", "--mono", "--colour-management", "none", "b.png", "--actual-size", "--printer",
                           "Shop"},
                          &request, &error))
      << error;
  EXPECT_EQ(request.files, (std::vector<std::string>{"a.png", "b.png"}));
  EXPECT_EQ(request.printer, "Shop");
  EXPECT_EQ(request.copies, 3);
  EXPECT_EQ(request.orientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(request.mediaType, 9);
  EXPECT_EQ(request.printQuality, -1);
  EXPECT_TRUE(request.mirror && request.rotate180 && request.mono);
  EXPECT_EQ(request.cmsMode, 1u);
  EXPECT_EQ(request.sizing, PictureSizing::kActual);
}

TEST(PrintRequestTest, QualitiesAndColourChoicesMapToTheirCodes) {
  const std::pair<std::string_view, short> qualities[] = {{"draft", -1}, {"low", -2}, {"medium", -3}, {"HIGH", -4}};
  for (auto [name, code] : qualities) {
    PrintRequest request;
    std::string error;
    ASSERT_TRUE(RequestRead({"--quality", name, "x.png"}, &request, &error)) << name;
    EXPECT_EQ(request.printQuality, code) << name;
  }
  PrintRequest request;
  std::string error;
  ASSERT_TRUE(RequestRead({"--colour-management", "material", "x.png"}, &request, &error));
  EXPECT_EQ(request.cmsMode, 0u);
  ASSERT_TRUE(RequestRead({"--colour-management", "/profiles/own.icc", "x.png"}, &request, &error));
  EXPECT_EQ(request.cmsMode, 2u);
  EXPECT_EQ(request.cmsProfile, "/profiles/own.icc");
  // Nothing asked: nothing set, so the record keeps the model's defaults.
  ASSERT_TRUE(RequestRead({"x.png"}, &request, &error));
  EXPECT_FALSE(request.orientation || request.mediaType || request.printQuality || request.cmsMode);
  EXPECT_EQ(request.copies, 0);
  EXPECT_EQ(request.sizing, PictureSizing::kFit);
}

TEST(PrintRequestTest, ValuesItCannotTakeAreRefusedWithTheirOption) {
  const std::vector<std::vector<std::string_view>> refused = {
      {},
      {"--copies", "0", "x.png"},
      {"--copies", "2x", "x.png"},
      {"--copies", "40000", "x.png"},
      {"--orientation", "sideways", "x.png"},
      {"--material", "12", "x.png"},
      {"--material", "0", "x.png"},
      {"--material", "cardboard", "x.png"},
      {"--quality", "best", "x.png"},
      {"--colour-management=", "x.png"},
      {"--printer=", "x.png"},
      {"--mirror=yes", "x.png"},
      {"--staple", "x.png"},
  };
  for (const auto& args : refused) {
    PrintRequest request;
    std::string error;
    std::string words;
    for (auto arg : args) words += std::string(arg) + " ";
    EXPECT_FALSE(RequestRead(args, &request, &error)) << words;
    EXPECT_FALSE(error.empty()) << words;
  }
}

TEST(PrintRequestTest, MaterialsByNumberAndByName) {
  const std::pair<std::string_view, short> materials[] = {
      {"1", 1},          {"11", 11},          {"plain", 1},         {"transparent", 2},          {"glossy", 3},
      {"matt", 4},       {"gloss-paper", 5},  {"Gloss Synthetic Pet", 6}, {"gloss_synthetic_pp", 7},
      {"premium-gloss-synthetic-pp", 8},      {"matte-paper", 9},   {"Matte Synthetic", 10},     {"satin-synthetic", 11}};
  for (auto [text, code] : materials) EXPECT_EQ(MaterialFind(text), code) << text;
  for (std::string_view text : {"", "12", "-1", "gloss", "5 "}) EXPECT_FALSE(MaterialFind(text)) << text;
}

struct FitCase {
  LONG pictureWidth, pictureHeight, areaWidth, areaHeight;
  PicturePlace expected;
};

TEST(PicturePlaceTest, FitKeepsTheAspectAndCentres) {
  const FitCase cases[] = {
      // Same aspect: the whole area.
      {100, 100, 1180, 1180, {0, 0, 1180, 1180}},
      // Wider than the area: full width, 1180 x 50 / 200 = 295 rows, (1180 - 295) / 2 = 442 down.
      {200, 50, 1180, 1180, {0, 442, 1180, 295}},
      // Taller: full height, 1800 x 300 / 900 = 600 wide, centred (1200 - 600) / 2 = 300.
      {300, 900, 1200, 1800, {300, 0, 600, 1800}},
      // 3 x 2 into 100 x 100: 66.67 rows round to 67, (100 - 67) / 2 = 16.
      {3, 2, 100, 100, {0, 16, 100, 67}},
      // A picture larger than the area shrinks the same way.
      {2362, 1181, 1180, 1180, {0, 295, 1180, 590}},
  };
  for (const FitCase& c : cases) {
    const PicturePlace place = PictureFit(c.pictureWidth, c.pictureHeight, c.areaWidth, c.areaHeight);
    EXPECT_EQ(place.x, c.expected.x) << c.pictureWidth << "x" << c.pictureHeight;
    EXPECT_EQ(place.y, c.expected.y) << c.pictureWidth << "x" << c.pictureHeight;
    EXPECT_EQ(place.width, c.expected.width) << c.pictureWidth << "x" << c.pictureHeight;
    EXPECT_EQ(place.height, c.expected.height) << c.pictureWidth << "x" << c.pictureHeight;
  }
}

TEST(PicturePlaceTest, ActualSizeIsThreeHundredPixelsAnInchOnTheDevice) {
  const PicturePlace same = PictureActualSize(1181, 600, 300);
  EXPECT_EQ(same.x, 0);
  EXPECT_EQ(same.y, 0);
  EXPECT_EQ(same.width, 1181);
  EXPECT_EQ(same.height, 600);
  // On a 600-dpi device every picture pixel takes two device pixels.
  const PicturePlace fine = PictureActualSize(1181, 600, 600);
  EXPECT_EQ(fine.width, 2362);
  EXPECT_EQ(fine.height, 1200);
}

DocumentSettings DefaultRecord() {
  DocumentSettings settings;
  std::memset(&settings, 0, sizeof settings);
  settings.dmPublic.dmFields = DM_ORIENTATION | DM_COPIES;
  settings.dmPublic.dmOrientation = DMORIENT_PORTRAIT;
  settings.dmPublic.dmCopies = 1;
  settings.dmPublic.dmColor = DMCOLOR_COLOR;
  settings.dmPublic.dmMediaType = 5;
  settings.dmPublic.dmPrintQuality = -4;
  return settings;
}

TEST(PrintSettingsTest, TheOptionsAreSetWithTheirFieldBits) {
  PrintRequest request;
  request.copies = 4;
  request.orientation = DMORIENT_LANDSCAPE;
  request.mediaType = 2;
  request.printQuality = -3;
  request.mono = true;
  request.mirror = true;
  request.rotate180 = true;
  request.cmsMode = 2;
  request.cmsProfile = "C:\\profiles\\own.icc";
  DocumentSettings settings = DefaultRecord();
  std::string error;
  ASSERT_TRUE(PrintSettingsApply(request, 99, &settings, &error)) << error;
  const DEVMODEW& dm = settings.dmPublic;
  EXPECT_EQ(dm.dmCopies, 4);
  EXPECT_EQ(dm.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(dm.dmMediaType, 2u);
  EXPECT_EQ(dm.dmPrintQuality, -3);
  EXPECT_EQ(dm.dmColor, DMCOLOR_MONOCHROME);
  const DWORD fields = DM_COPIES | DM_ORIENTATION | DM_MEDIATYPE | DM_PRINTQUALITY | DM_COLOR;
  EXPECT_EQ(dm.dmFields & fields, fields);
  EXPECT_EQ(settings.ext.Mirror, 1u);
  EXPECT_EQ(settings.ext.Img_180, 1u);
  EXPECT_EQ(settings.ext.Mono, 1);
  EXPECT_EQ(settings.ext.CmsMode, 2u);
  EXPECT_STREQ(settings.ext.CmsProfile, "C:\\profiles\\own.icc");
}

TEST(PrintSettingsTest, NothingAskedLeavesTheRecordAsItWas) {
  DocumentSettings settings = DefaultRecord();
  const DocumentSettings before = settings;
  std::string error;
  ASSERT_TRUE(PrintSettingsApply(PrintRequest{}, 99, &settings, &error));
  EXPECT_EQ(std::memcmp(&settings, &before, sizeof settings), 0);
}

TEST(PrintSettingsTest, CopiesBeyondTheModelAndProfilePathsTooLongAreRefused) {
  DocumentSettings settings = DefaultRecord();
  std::string error;
  PrintRequest copies;
  copies.copies = 100;
  EXPECT_FALSE(PrintSettingsApply(copies, 99, &settings, &error));
  EXPECT_NE(error.find("99"), std::string::npos) << error;

  PrintRequest profile;
  profile.cmsMode = 2;
  profile.cmsProfile = "C:\\" + std::string(508, 'p');  // 511 bytes and the NUL fit
  EXPECT_TRUE(PrintSettingsApply(profile, 99, &settings, &error)) << error;
  EXPECT_EQ(std::strlen(settings.ext.CmsProfile), 511u);
  profile.cmsProfile += "p";
  error.clear();
  EXPECT_FALSE(PrintSettingsApply(profile, 99, &settings, &error));
  EXPECT_FALSE(error.empty());
}

TEST(PrintSettingsTest, AFormIsChosenByItsExactNameAsItsPaperCode) {
  FormListEntry entries[3] = {};
  std::u16string(u"Roll Paper 100(mm)x150(mm)").copy(entries[0].name, FORM_LIST_NAME_UNITS - 1);
  std::u16string(u"Label 4(in)x6(in)").copy(entries[1].name, FORM_LIST_NAME_UNITS - 1);
  std::u16string(u"Shop Tag").copy(entries[2].name, FORM_LIST_NAME_UNITS - 1);
  const FormList forms = {3, entries};
  DocumentSettings settings = DefaultRecord();
  std::string error;
  ASSERT_TRUE(PrintFormSelect(forms, "Shop Tag", &settings, &error)) << error;
  EXPECT_EQ(settings.dmPublic.dmPaperSize, 0x4002);
  EXPECT_NE(settings.dmPublic.dmFields & DM_PAPERSIZE, 0u);
  ASSERT_TRUE(PrintFormSelect(forms, "Label 4(in)x6(in)", &settings, &error));
  EXPECT_EQ(settings.dmPublic.dmPaperSize, 0x4001);

  EXPECT_FALSE(PrintFormSelect(forms, "label 4(in)x6(in)", &settings, &error));
  EXPECT_NE(error.find("Shop Tag"), std::string::npos) << error;  // the forms there are
  EXPECT_EQ(settings.dmPublic.dmPaperSize, 0x4001);
}

TEST(PrintSettingsTest, HostProfilePathsAreNamedThroughTheHostDrive) {
  EXPECT_EQ(ProfilePathForDriver("/srv/icc/own.icc"), "Z:\\srv\\icc\\own.icc");
  EXPECT_EQ(ProfilePathForDriver("/srv/icc/../own.icc"), "Z:\\srv\\own.icc");
  EXPECT_EQ(ProfilePathForDriver("c:\\color\\own.icc"), "c:\\color\\own.icc");
  EXPECT_EQ(ProfilePathForDriver("D:/own.icc"), "D:/own.icc");
}

class PngPictureTest : public kelo::testing::MachineTest {
 protected:
  // Writes a PNG of `format` with the given samples.
  std::string Write(const std::string& name, png_uint_32 width, png_uint_32 height, png_uint_32 format, const std::vector<png_byte>& samples) {
    const std::string path = root() + "/" + name;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = format;
    EXPECT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, samples.data(), 0, nullptr)) << image.message;
    return path;
  }
};

TEST_F(PngPictureTest, ColourPicturesBecomeBlueGreenRedRowsPaddedToWords) {
  // 3 x 2 RGB: rows of 9 bytes padded to 12.
  const std::vector<png_byte> rgb = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180};
  DibPicture picture;
  std::string error;
  ASSERT_TRUE(DibPictureRead(Write("rgb.png", 3, 2, PNG_FORMAT_RGB, rgb), &picture, &error)) << error;
  EXPECT_EQ(picture.width, 3);
  EXPECT_EQ(picture.height, 2);
  ASSERT_EQ(picture.rowBytes, 12u);
  for (size_t row = 0; row < 2; ++row) {
    for (size_t x = 0; x < 3; ++x) {
      const png_byte* in = &rgb[(row * 3 + x) * 3];
      const BYTE* out = &picture.rows[row * 12 + x * 3];
      EXPECT_EQ(out[0], in[2]);
      EXPECT_EQ(out[1], in[1]);
      EXPECT_EQ(out[2], in[0]);
    }
  }
  const BITMAPINFO info = picture.Info();
  EXPECT_EQ(info.bmiHeader.biWidth, 3);
  EXPECT_EQ(info.bmiHeader.biHeight, -2);  // top row first
  EXPECT_EQ(info.bmiHeader.biBitCount, 24);
  EXPECT_EQ(info.bmiHeader.biSizeImage, 24u);
}

TEST_F(PngPictureTest, GreyAndTransparentPicturesComeOutAsColourOnWhitePaper) {
  DibPicture picture;
  std::string error;
  ASSERT_TRUE(DibPictureRead(Write("grey.png", 2, 1, PNG_FORMAT_GRAY, {0, 200}), &picture, &error)) << error;
  EXPECT_EQ(std::vector<BYTE>(picture.rows.begin(), picture.rows.begin() + 6), (std::vector<BYTE>{0, 0, 0, 200, 200, 200}));
  // Opaque red, fully transparent and half-transparent black pixels.
  ASSERT_TRUE(DibPictureRead(Write("alpha.png", 3, 1, PNG_FORMAT_RGBA, {255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 128}), &picture, &error))
      << error;
  EXPECT_EQ(picture.rows[0], 0);
  EXPECT_EQ(picture.rows[1], 0);
  EXPECT_EQ(picture.rows[2], 255);
  EXPECT_EQ(picture.rows[3], 255);
  EXPECT_EQ(picture.rows[4], 255);
  EXPECT_EQ(picture.rows[5], 255);
  // Half covered: between black and white, whatever the exact blend.
  EXPECT_GT(picture.rows[6], 60);
  EXPECT_LT(picture.rows[6], 200);
}

TEST_F(PngPictureTest, FilesThatAreNoPngAreRefusedWithTheirName) {
  std::ofstream(root() + "/not.png") << "GIF89a this is something else";
  LONG width = 0, height = 0;
  std::string error;
  EXPECT_FALSE(DibPictureProbe(root() + "/not.png", &width, &height, &error));
  EXPECT_NE(error.find("not.png"), std::string::npos) << error;
  error.clear();
  EXPECT_FALSE(DibPictureProbe(root() + "/missing.png", &width, &height, &error));
  EXPECT_NE(error.find("missing.png"), std::string::npos) << error;
}

TEST_F(PngPictureTest, APictureLargerThanItTakesIsRefusedBeforeAnyAllocation) {
  // A valid header claiming 40000 x 1 pixels; the rows are never needed for the refusal.
  const std::string path = Write("wide.png", 1, 1, PNG_FORMAT_GRAY, {0});
  std::string bytes = kelo::testing::ReadHostFile(path);
  ASSERT_GT(bytes.size(), 24u);
  // The IHDR width at offset 16, big-endian; its CRC is then wrong, which the header read
  // of the simplified API may or may not check: either way the file must be refused.
  bytes[16] = 0;
  bytes[17] = 0;
  bytes[18] = static_cast<char>(0x9C);
  bytes[19] = 0x40;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  LONG width = 0, height = 0;
  std::string error;
  EXPECT_FALSE(DibPictureProbe(path, &width, &height, &error));
  EXPECT_FALSE(error.empty());
}

// The program itself, on a machine with no printer of the render driver.
class PrintProgram : public kelo::testing::MachineTest {
 protected:
  using Result = kelo::testing::KeloResult;

  Result Run(const std::vector<std::string>& args) {
    std::vector<std::string> command = {"print"};
    for (const std::string& arg : args) command.push_back(arg);
    return kelo::testing::KeloRun(KELO_PROGRAM, command, root());
  }
  std::string Picture() {
    const std::string path = root() + "/label.png";
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 4;
    image.height = 4;
    image.format = PNG_FORMAT_GRAY;
    const std::vector<png_byte> pixels(16, 128);
    EXPECT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr));
    return path;
  }
};

TEST_F(PrintProgram, RefusalsNameTheirCauseAndExitNonZero) {
  const std::string picture = Picture();
  const Result missing = Run({root() + "/missing.png"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("missing.png"), std::string::npos) << missing.err;

  const Result noPrinter = Run({picture});
  EXPECT_EQ(noPrinter.exitCode, 1);
  EXPECT_NE(noPrinter.err.find("no printer uses the render driver"), std::string::npos) << noPrinter.err;

  const Result unknown = Run({"--printer", "Nowhere", picture});
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_NE(unknown.err.find("Nowhere"), std::string::npos) << unknown.err;

  const Result usage = Run({"--quality", "superb", picture});
  EXPECT_EQ(usage.exitCode, 2);
  EXPECT_NE(usage.err.find("--quality"), std::string::npos) << usage.err;
}

}  // namespace
}  // namespace kelo::cli
