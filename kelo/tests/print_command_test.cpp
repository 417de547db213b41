// `kelo print` in its parts and as a user runs it: the options it reads, where it places a
// picture, the settings record it builds, the pictures it reads, and its refusals.
#include <gtest/gtest.h>
#include <lcms2.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kelo_platform.h"
#include "kelo_process.h"
#include "kelo_test_support.h"
#include "picture_place.h"
#include "png_picture.h"
#include "print_profile_check.h"
#include "print_request.h"
#include "print_settings.h"
#include "print_settings_override.h"
#include "settings/settings_files.h"
#include "wide_text.h"

namespace kelo::cli {
namespace {

// Two stages: OptionsParse checks the words against the print command's known options, and only
// when that succeeds does PrintRequestRead turn them into a request; either one fills `error` when
// it refuses.
bool RequestRead(std::vector<std::string_view> args, PrintRequest* request, std::string* error) {
  ParsedOptions options;
  return OptionsParse(args, PrintOptionsKnown(), false, &options, error) && PrintRequestRead(options, request, error);
}

TEST(PrintRequestTest, EveryOptionBecomesItsSettingsValue) {
  PrintRequest request;
  std::string error;
  // Files and options are mixed on purpose: the two pictures come back in the order given,
  // wherever they stand among the options.
  ASSERT_TRUE(
      RequestRead({"a.png", "--copies", "3", "--orientation", "landscape", "--material", "Matte Paper", "--quality", "draft", "--mirror",
                   "--rotate-180", "--mono", "--colour-management", "none", "b.png", "--actual-size", "--printer", "Shop"},
                  &request, &error))
      << error;
  EXPECT_EQ(request.files, (std::vector<std::string>{"a.png", "b.png"}));
  EXPECT_EQ(request.printer, "Shop");
  EXPECT_EQ(request.copies, 3);
  EXPECT_EQ(request.orientation, DMORIENT_LANDSCAPE);
  // "Matte Paper" maps to 9, as "matte-paper" does in MaterialsByNumberAndByName, so material
  // names do not depend on case or on space or hyphen between words.
  EXPECT_EQ(request.mediaType, 9);
  EXPECT_EQ(request.printQuality, -1);
  EXPECT_TRUE(request.mirror && request.rotate180 && request.mono);
  // "none" is mode 1; "material" gives 0 and a profile path gives 2, below.
  EXPECT_EQ(request.cmsMode, 1u);
  EXPECT_EQ(request.sizing, PictureSizing::kActual);
}

TEST(PrintRequestTest, QualitiesAndColourChoicesMapToTheirCodes) {
  // Quality codes are negative, from -1 for draft to -4 for high, and names are matched without
  // regard to case ("HIGH").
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
  // The same request is read three times. The last read, with only a file, must show every field
  // unset although cmsMode was 2 before it, so each read starts the request afresh.
  ASSERT_TRUE(RequestRead({"--colour-management", "/profiles/own.icc", "x.png"}, &request, &error));
  EXPECT_EQ(request.cmsMode, 2u);
  EXPECT_EQ(request.cmsProfile, "/profiles/own.icc");
  // Nothing asked: nothing set, so the record keeps the model's defaults.
  ASSERT_TRUE(RequestRead({"x.png"}, &request, &error));
  // Zero stands for "not asked" in each of these fields, and copies 0 likewise; sizing defaults to
  // fit.
  EXPECT_FALSE(request.orientation || request.mediaType || request.printQuality || request.cmsMode);
  EXPECT_EQ(request.copies, 0);
  EXPECT_EQ(request.sizing, PictureSizing::kFit);
}

TEST(PrintRequestTest, ValuesItCannotTakeAreRefusedWithTheirOption) {
  // Refused in order: no file at all, copies 0, non-numeric and too many copies, an unknown
  // orientation, material 12 (past the 11 below), material 0 and an unknown material name, an
  // unknown quality, empty values given with "=", a value given to a switch, and an unknown
  // option.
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
    // The words are joined only to name the failing case in the test's message.
    for (auto arg : args) words += std::string(arg) + " ";
    EXPECT_FALSE(RequestRead(args, &request, &error)) << words;
    EXPECT_FALSE(error.empty()) << words;
  }
}

TEST(PrintRequestTest, MaterialsByNumberAndByName) {
  // clang-format off
  const std::pair<std::string_view, short> materials[] = {
      {"1", 1},          {"11", 11},          {"plain", 1},         {"transparent", 2},          {"glossy", 3},
      {"matt", 4},       {"gloss-paper", 5},  {"Gloss Synthetic Pet", 6}, {"gloss_synthetic_pp", 7},
      {"premium-gloss-synthetic-pp", 8},      {"matte-paper", 9},   {"Matte Synthetic", 10},     {"satin-synthetic", 11}};
  // clang-format on
  for (auto [text, code] : materials) EXPECT_EQ(MaterialFind(text), code) << text;
  // Refused, with 0 returned: empty text, numbers outside 1 to 11, a mere prefix of a name
  // ("gloss"), and a trailing space.
  for (std::string_view text : {"", "12", "-1", "gloss", "5 "}) EXPECT_FALSE(MaterialFind(text)) << text;
}

// One fit case: the picture's size in pixels, the printable area's size, and the place expected
// for it.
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
    // A picture is scaled so that its limiting side fills the area, the other side is rounded to
    // whole pixels, and the result is centred; the worked numbers are in the cases above.
    const PicturePlace place = PictureFit(c.pictureWidth, c.pictureHeight, c.areaWidth, c.areaHeight);
    EXPECT_EQ(place.x, c.expected.x) << c.pictureWidth << "x" << c.pictureHeight;
    EXPECT_EQ(place.y, c.expected.y) << c.pictureWidth << "x" << c.pictureHeight;
    EXPECT_EQ(place.width, c.expected.width) << c.pictureWidth << "x" << c.pictureHeight;
    EXPECT_EQ(place.height, c.expected.height) << c.pictureWidth << "x" << c.pictureHeight;
  }
}

// Actual size is 300 picture pixels an inch: the device size is the picture size times dpi / 300,
// e.g. 1181 x 600 / 300 = 2362 at 600 dpi.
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

// A model's default record: only orientation and copies are flagged in dmFields, although colour,
// media type 5 and quality -4 are filled, so the test below can see the field bits
// PrintSettingsApply adds.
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
  // 99 is the model's copy limit; CopiesBeyondTheModelAndProfilePathsTooLongAreRefused shows a
  // request above it refused with 99 named.
  ASSERT_TRUE(PrintSettingsApply(request, 99, &settings, &error)) << error;
  const DEVMODEW& dm = settings.dmPublic;
  EXPECT_EQ(dm.dmCopies, 4);
  EXPECT_EQ(dm.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(dm.dmMediaType, 2u);
  EXPECT_EQ(dm.dmPrintQuality, -3);
  EXPECT_EQ(dm.dmColor, DMCOLOR_MONOCHROME);
  const DWORD fields = DM_COPIES | DM_ORIENTATION | DM_MEDIATYPE | DM_PRINTQUALITY | DM_COLOR;
  // Only these bits are checked; other bits may be set as well.
  EXPECT_EQ(dm.dmFields & fields, fields);
  // Mirror, turn, mono and the profile live in the driver's private part of the record, not in
  // DEVMODEW.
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
  // A request with nothing asked must leave every byte of the record as it was.
  EXPECT_EQ(std::memcmp(&settings, &before, sizeof settings), 0);
}

TEST(PrintSettingsTest, CopiesBeyondTheModelAndProfilePathsTooLongAreRefused) {
  DocumentSettings settings = DefaultRecord();
  std::string error;
  PrintRequest copies;
  copies.copies = 100;
  // 100 copies is one past the limit of 99, and the message names the limit.
  EXPECT_FALSE(PrintSettingsApply(copies, 99, &settings, &error));
  EXPECT_NE(error.find("99"), std::string::npos) << error;

  PrintRequest profile;
  profile.cmsMode = 2;
  // "C:\\" is 3 bytes, plus 508 gives 511: with its NUL that fills the profile field's 512 bytes,
  // and one more character makes it too long.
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
  // copy() writes no terminator; the zero-initialised entries supply it, and FORM_LIST_NAME_UNITS
  // - 1 keeps room for it.
  std::u16string(u"Roll Paper 100(mm)x150(mm)").copy(entries[0].name, FORM_LIST_NAME_UNITS - 1);
  std::u16string(u"Label 4(in)x6(in)").copy(entries[1].name, FORM_LIST_NAME_UNITS - 1);
  std::u16string(u"Shop Tag").copy(entries[2].name, FORM_LIST_NAME_UNITS - 1);
  // A list of three entries; a form's paper code is 0x4000 plus its position in the list, so "Shop
  // Tag" at index 2 gives 0x4002.
  const FormList forms = {3, entries};
  DocumentSettings settings = DefaultRecord();
  std::string error;
  ASSERT_TRUE(PrintFormSelect(forms, "Shop Tag", &settings, &error)) << error;
  EXPECT_EQ(settings.dmPublic.dmPaperSize, 0x4002);
  EXPECT_NE(settings.dmPublic.dmFields & DM_PAPERSIZE, 0u);
  ASSERT_TRUE(PrintFormSelect(forms, "Label 4(in)x6(in)", &settings, &error));
  EXPECT_EQ(settings.dmPublic.dmPaperSize, 0x4001);

  // Names are matched exactly, so a lower-case "label" is refused. The message lists the forms
  // there are, and the record keeps the paper size it had.
  EXPECT_FALSE(PrintFormSelect(forms, "label 4(in)x6(in)", &settings, &error));
  EXPECT_NE(error.find("Shop Tag"), std::string::npos) << error;  // the forms there are
  EXPECT_EQ(settings.dmPublic.dmPaperSize, 0x4001);
}

TEST(PrintSettingsTest, HostProfilePathsAreNamedThroughTheHostDrive) {
  // Host paths are named through drive Z:, with backslashes and ".." resolved (/srv/icc/../own.icc
  // becomes Z:\srv\own.icc); paths that already name a drive pass unchanged, whichever slashes
  // they use.
  EXPECT_EQ(ProfilePathForDriver("/srv/icc/own.icc"), "Z:\\srv\\icc\\own.icc");
  EXPECT_EQ(ProfilePathForDriver("/srv/icc/../own.icc"), "Z:\\srv\\own.icc");
  EXPECT_EQ(ProfilePathForDriver("c:\\colour\\own.icc"), "c:\\colour\\own.icc");
  EXPECT_EQ(ProfilePathForDriver("D:/own.icc"), "D:/own.icc");
}

class PngPictureTest : public kelo::testing::MachineTest {
 protected:
  // Writes a PNG of `format` with the given samples.
  std::string Write(const std::string& name, png_uint_32 width, png_uint_32 height, png_uint_32 format,
                    const std::vector<png_byte>& samples) {
    const std::string path = root() + "/" + name;
    // The simplified libpng API needs the version set and the rest of the structure zeroed.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = format;
    // A row stride of 0 lets libpng take the stride from the width and format.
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
      // Input pixel x of a row starts at (row x 3 + x) x 3; output rows are 12 bytes apart, and
      // each pixel's bytes come out in reverse order: blue, green, red.
      const png_byte* in = &rgb[(row * 3 + x) * 3];
      const BYTE* out = &picture.rows[row * 12 + x * 3];
      EXPECT_EQ(out[0], in[2]);
      EXPECT_EQ(out[1], in[1]);
      EXPECT_EQ(out[2], in[0]);
    }
  }
  const BITMAPINFO info = picture.Info();
  EXPECT_EQ(info.bmiHeader.biWidth, 3);
  // A negative height marks rows stored from the top down.
  EXPECT_EQ(info.bmiHeader.biHeight, -2);  // top row first
  EXPECT_EQ(info.bmiHeader.biBitCount, 24);
  // 12 bytes a row x 2 rows = 24.
  EXPECT_EQ(info.bmiHeader.biSizeImage, 24u);
}

TEST_F(PngPictureTest, GreyAndTransparentPicturesComeOutAsColourOnWhitePaper) {
  DibPicture picture;
  std::string error;
  ASSERT_TRUE(DibPictureRead(Write("grey.png", 2, 1, PNG_FORMAT_GRAY, {0, 200}), &picture, &error)) << error;
  // A grey sample is repeated into all three channels: 0 and 200 become 0,0,0 and 200,200,200.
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

TEST_F(PngPictureTest, EachKindOfBadFileIsNamedWithWhatItIs) {
  // An 8 x 8 RGB picture needs 8 x 8 x 3 = 192 samples.
  const std::string whole = kelo::testing::ReadHostFile(Write("whole.png", 8, 8, PNG_FORMAT_RGB, std::vector<png_byte>(192, 77)));
  // The cuts below at 5 and 20 bytes must fall inside the 8-byte signature and the header chunk,
  // and the file must be long enough for that.
  ASSERT_GT(whole.size(), 60u);
  auto put = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(root() + "/" + name, std::ios::binary) << bytes;
    return root() + "/" + name;
  };
  // A directory with a PNG name, so the refusal comes from the file type and not the name.
  std::filesystem::create_directories(root() + "/folder.png");
  struct Case {
    std::string path;
    std::string says;
  };
  const Case cases[] = {
      {root() + "/missing.png", "no such file"},
      {root() + "/folder.png", "is a directory"},
      {put("empty.png", ""), "is empty"},
      {put("text.png", "GIF89a this is something else"), "is not a PNG picture"},
      // Cut inside the 8-byte signature, inside the header chunk, and just before the end chunk.
      {put("cut-signature.png", whole.substr(0, 5)), "is a truncated PNG picture"},
      {put("cut-header.png", whole.substr(0, 20)), "is a truncated PNG picture"},
      {put("cut-data.png", whole.substr(0, whole.size() / 2)), "is a truncated PNG picture"},
      {put("cut-end.png", whole.substr(0, whole.size() - 1)), "is a truncated PNG picture"},
  };
  for (const Case& c : cases) {
    LONG width = 0, height = 0;
    std::string error;
    // The probe and the full read give the same reason, and the probe's message also names the
    // file.
    EXPECT_FALSE(DibPictureProbe(c.path, &width, &height, &error)) << c.path;
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    DibPicture picture;
    error.clear();
    EXPECT_FALSE(DibPictureRead(c.path, &picture, &error)) << c.path;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  // Whole files stay good, with bytes after their end as well.
  LONG width = 0, height = 0;
  std::string error;
  // Bytes after the end chunk do not spoil a whole file; its width is still read as 8.
  EXPECT_TRUE(DibPictureProbe(put("tail.png", whole + "trailing bytes"), &width, &height, &error)) << error;
  EXPECT_EQ(width, 8);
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
  // The 8-byte signature, the chunk length and the "IHDR" type take bytes 0 to 15, so the width
  // sits at 16 to 19: 0x00009C40 = 40000.
  bytes[18] = static_cast<char>(0x9C);
  bytes[19] = 0x40;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  LONG width = 0, height = 0;
  std::string error;
  // The refusal comes from the claimed size alone, whether or not the changed header's checksum is
  // checked.
  EXPECT_FALSE(DibPictureProbe(path, &width, &height, &error));
  EXPECT_FALSE(error.empty());
}

// The program itself, on a machine with no printer of the render driver.
class PrintProgram : public kelo::testing::MachineTest {
 protected:
  using Result = kelo::testing::KeloResult;

  Result Run(const std::vector<std::string>& args) {
    // Every run is of the print subcommand, so tests pass only its arguments.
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

// Refusals of files, printers and option values exit with 1; a value the option cannot take is a
// usage error and exits with 2.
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

  // Files and profiles are judged before any printer is looked for.
  const std::string cut = root() + "/cut.png";
  // 30 bytes end inside the header chunk, which runs to byte 33, so the file is truncated there.
  std::ofstream(cut, std::ios::binary) << kelo::testing::ReadHostFile(picture).substr(0, 30);
  // On this machine no printer uses the render driver, yet the refusal is for the cut file, listed
  // after a good one: files are checked before any printer is sought.
  const Result truncated = Run({picture, cut});
  EXPECT_EQ(truncated.exitCode, 1);
  EXPECT_NE(truncated.err.find(cut + " is a truncated PNG picture"), std::string::npos) << truncated.err;

  // A missing profile is likewise named before the missing printer.
  const Result profile = Run({"--colour-management", root() + "/none.icc", picture});
  EXPECT_EQ(profile.exitCode, 1);
  EXPECT_NE(profile.err.find("the colour profile " + root() + "/none.icc does not exist"), std::string::npos) << profile.err;
}

// Profiles made here with the colour engine, of each kind the check tells apart.
class ProfileCheckTest : public kelo::testing::MachineTest {
 protected:
  // On a null profile only the failure is recorded and the path is still returned, with no file
  // written there.
  std::string Save(const std::string& name, cmsHPROFILE profile) {
    const std::string path = root() + "/" + name;
    EXPECT_NE(profile, nullptr) << name;
    if (!profile) return path;
    EXPECT_TRUE(cmsSaveProfileToFile(profile, path.c_str())) << name;
    cmsCloseProfile(profile);
    return path;
  }
  // The sRGB profile with only its device class changed, so the class alone decides whether the
  // check takes it.
  static cmsHPROFILE RgbOfClass(cmsProfileClassSignature deviceClass) {
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsSetDeviceClass(profile, deviceClass);
    return profile;
  }
  static cmsHPROFILE Grey() {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    return profile;
  }
  // The refusal for `path`, or "" when it is taken.
  static std::string Refusal(const std::string& path) {
    std::string error;
    // The check receives two paths: the one the driver will read, from ProfilePathForDriver, and
    // the one the user gave, which the message names.
    return PrintProfileCheck(ProfilePathForDriver(path), path, &error) ? "" : error;
  }
};

TEST_F(ProfileCheckTest, RgbOutputAndDisplayProfilesAreTaken) {
  EXPECT_EQ(Refusal(Save("output.icc", RgbOfClass(cmsSigOutputClass))), "");
  EXPECT_EQ(Refusal(Save("display.icc", RgbOfClass(cmsSigDisplayClass))), "");
  // A drive path of the machine is read where the driver will read it.
  std::filesystem::create_directories(HostPath("c:\\colour"));
  // A drive path of the machine is found through its host directory; the check below names it as
  // "C:\\Colour", with the case changed, and must still find and take it.
  std::filesystem::copy_file(root() + "/output.icc", HostPath("c:\\colour\\own.icc"));
  std::string error;
  EXPECT_TRUE(PrintProfileCheck("C:\\Colour\\own.icc", "C:\\Colour\\own.icc", &error)) << error;
}

TEST_F(ProfileCheckTest, EveryOtherFileIsRefusedWithItsNameAndReason) {
  std::filesystem::create_directories(root() + "/folder.icc");
  // The text runs well past the 128-byte header, so it is refused for its content, not for being
  // too short.
  std::ofstream(root() + "/text.icc") << "this is no colour profile but words, many more than the header's 128 bytes. "
                                      << std::string(200, 'x');
  std::ofstream(root() + "/empty.icc");
  struct Case {
    std::string path;
    std::string says;
  };
  const Case cases[] = {
      {root() + "/missing.icc", "does not exist"},
      {root() + "/folder.icc", "is a directory"},
      {root() + "/empty.icc", "is empty"},
      {root() + "/text.icc", "is not an ICC profile"},
      {Save("grey.icc", Grey()), "grey colours"},
      {Save("lab.icc", cmsCreateLab4Profile(nullptr)), "Lab colours"},
      {Save("input.icc", RgbOfClass(cmsSigInputClass)), "an input (scanner or camera) profile"},
      {Save("abstract.icc", RgbOfClass(cmsSigAbstractClass)), "an abstract profile"},
  };
  for (const Case& c : cases) {
    const std::string refusal = Refusal(c.path);
    EXPECT_NE(refusal.find("the colour profile " + c.path + " "), std::string::npos) << refusal;
    EXPECT_NE(refusal.find(c.says), std::string::npos) << c.path << ": " << refusal;
  }
}

TEST_F(ProfileCheckTest, AProfileItCannotReadIsRefused) {
  // Root reads a file whatever its mode, so the refusal could not happen.
  if (geteuid() == 0) GTEST_SKIP() << "file permissions do not stop root";
  const std::string path = Save("locked.icc", RgbOfClass(cmsSigOutputClass));
  // Mode 0 removes every permission, so the file exists but cannot be read.
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  EXPECT_NE(Refusal(path).find("cannot be read"), std::string::npos) << Refusal(path);
}

// The settings files against the options of a job for the RZ-T300 model, through the
// driver's own merge.
class SettingsOverrideTest : public kelo::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    std::filesystem::create_directories(HostPath("c:\\temp"));
    // The settings files are removed so each test starts with none and creates them only where it
    // means to.
    DeleteFileA(SETTINGS_FILE_EXT_PATH);
    DeleteFileA(SETTINGS_FILE_PUBLIC_PATH);
    printer_.name = u"No such printer";  // no form database: the model's forms alone
    printer_.driverName = u"RZ-T300";
    // The data file is named through drive Z:, with backslashes, as the driver sees host files.
    printer_.dataFile = u"Z:" + std::u16string(KELO_MODEL_DATA_FILE, KELO_MODEL_DATA_FILE + std::strlen(KELO_MODEL_DATA_FILE));
    std::replace(printer_.dataFile.begin(), printer_.dataFile.end(), u'/', u'\\');
  }

  DocumentSettings Build(const PrintRequest& request) {
    DocumentSettings settings;
    std::string error;
    EXPECT_TRUE(PrintSettingsBuild(printer_, request, &settings, &error)) << error;
    return settings;
  }
  std::vector<std::string> Overridden(const PrintRequest& request) {
    std::vector<SettingsOverride> overrides;
    std::string error;
    // The record the job would get is built first; PrintOverridesFind then compares it with the
    // settings files and lists each option they replace.
    EXPECT_TRUE(PrintOverridesFind(printer_, request, Build(request), &overrides, &error)) << error;
    std::vector<std::string> options;
    // Each entry becomes "option -> result", the form the tests compare against.
    for (const SettingsOverride& override : overrides) options.push_back(override.option + " -> " + override.result);
    return options;
  }

  RenderPrinter printer_;
};

TEST_F(SettingsOverrideTest, WithoutTheFilesNothingIsOverriddenAndNoFileIsMade) {
  PrintRequest request;
  request.orientation = DMORIENT_LANDSCAPE;
  request.printQuality = -1;
  // With no settings files nothing is overridden, and no file may be created as a side effect.
  EXPECT_TRUE(Overridden(request).empty());
  // The merge would have saved the job's settings: the check must not merge then.
  EXPECT_EQ(GetFileAttributesA(SETTINGS_FILE_EXT_PATH), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA(SETTINGS_FILE_PUBLIC_PATH), INVALID_FILE_ATTRIBUTES);
}

TEST_F(SettingsOverrideTest, EveryOptionTheFilesReplaceIsNamedWithWhatTheJobGets) {
  // Saved by the property pages: portrait, the default form (code 0x4001), high quality,
  // no mirror or turn, profile by material.
  const DocumentSettings saved = Build(PrintRequest{});
  // Saving a record built from an empty request makes the model's defaults the saved settings.
  ASSERT_EQ(SaveSettingsFiles(&saved), 0);

  PrintRequest request;
  request.orientation = DMORIENT_LANDSCAPE;
  request.form = "Label 4(in)x6(in)";
  request.printQuality = -1;
  request.mirror = true;
  request.rotate180 = true;
  request.cmsMode = 1;
  // Copies and material are not in the files: they stay the job's.
  request.copies = 3;
  request.mediaType = 9;
  // Each option differing from the saved record is named with what the job gets instead; copies
  // and material do not appear.
  EXPECT_EQ(Overridden(request), (std::vector<std::string>{
                                     "--orientation landscape -> orientation portrait",
                                     "--form \"Label 4(in)x6(in)\" -> form \"Roll Paper 100(mm)x100(mm)\"",
                                     "--quality draft -> quality high",
                                     "--mirror -> mirror off",
                                     "--rotate-180 -> turn by 180 degrees off",
                                     "--colour-management none -> colour management by material",
                                 }));

  // Options that agree with the files are not overridden.
  PrintRequest same;
  same.orientation = DMORIENT_PORTRAIT;
  same.printQuality = -4;
  same.cmsMode = 0;
  same.copies = 3;
  EXPECT_TRUE(Overridden(same).empty());

  // The text shown to the user turns each entry into "OPTION: the job gets RESULT" and names `kelo
  // settings reset`.
  const std::string text = PrintOverridesText({{"--quality draft", "quality high"}});
  EXPECT_NE(text.find("--quality draft: the job gets quality high"), std::string::npos) << text;
  EXPECT_NE(text.find("kelo settings reset"), std::string::npos) << text;
}

TEST_F(SettingsOverrideTest, AProfileOtherThanTheSavedOneIsOverridden) {
  PrintRequest saved;
  saved.cmsMode = 2;
  saved.cmsProfile = "C:\\colour\\saved.icc";
  const DocumentSettings savedRecord = Build(saved);
  ASSERT_EQ(SaveSettingsFiles(&savedRecord), 0);
  PrintRequest request;
  request.cmsMode = 2;
  request.cmsProfile = "C:\\colour\\mine.icc";
  // With profile mode in both, a different path is itself an override, named with the saved
  // profile.
  EXPECT_EQ(Overridden(request),
            (std::vector<std::string>{"--colour-management C:\\colour\\mine.icc -> colour management the profile C:\\colour\\saved.icc"}));
  // The request that produced the saved record has nothing overridden.
  EXPECT_TRUE(Overridden(saved).empty());
}

// A form chosen by name, against the RZ-T300's form table (rzt300.model: micrometres as
// tenths of a millimetre, (value + 50) / 100; paper code 0x4000 + position).
struct FormCase {
  const char* name;
  // 0x4000 plus the form's position in the model's table.
  short paperCode;
  // In tenths of a millimetre: 2.25 in is 57150 micrometres, and (57150 + 50) / 100 = 572.
  short widthTenths;
  short lengthTenths;
};

constexpr FormCase kModelForms[] = {
    {"Roll Paper 100(mm)x150(mm)", 0x4000, 1000, 1500},
    {"Roll Paper 80(mm)x50(mm)", 0x4003, 800, 500},
    {"Label 4(in)x6(in)", 0x4005, 1016, 1524},      // 101.6 mm x 152.4 mm
    {"Label 2.25(in)x1.25(in)", 0x400A, 572, 318},  // 57.15 mm x 31.75 mm, rounded up
    {"Label 2(in)x1(in)", 0x400B, 508, 254},
};

using PrintFormTest = SettingsOverrideTest;

TEST_F(PrintFormTest, AFormTravelsWithItsNameAndSize) {
  for (const FormCase& form : kModelForms) {
    PrintRequest request;
    request.form = form.name;
    // A form chosen by name must set the paper code, both sizes and the name, and flag all four
    // fields.
    const DEVMODEW dm = Build(request).dmPublic;
    EXPECT_EQ(dm.dmPaperSize, form.paperCode) << form.name;
    EXPECT_EQ(dm.dmPaperWidth, form.widthTenths) << form.name;
    EXPECT_EQ(dm.dmPaperLength, form.lengthTenths) << form.name;
    EXPECT_EQ(Utf8FromWide(dm.dmFormName), form.name);
    const DWORD paperFields = DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH | DM_FORMNAME;
    EXPECT_EQ(dm.dmFields & paperFields, paperFields) << form.name;
  }
}

// `kelo print` on a machine with a printer of the render driver and no spooler service.
class PrintNotes : public kelo::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // The driver and a printer "Shop" of it are added through kelo itself, on a machine with no
    // spooler service running.
    ASSERT_EQ(Kelo({"driver", "add", "--name", "RZ-T300", "--driver-file", KELOPRN_LIBRARY, "--config-file", KELO_SPOOL_TEST_CONFIG,
                    "--data-file", KELO_MODEL_DATA_FILE})
                  .exitCode,
              0);
    ASSERT_EQ(Kelo({"printer", "add", "Shop", "--driver", "RZ-T300", "--port", "USB009"}).exitCode, 0);
    // The driver's merge keeps its settings files here.
    std::filesystem::create_directories(HostPath("c:\\temp"));
    DeleteFileA(SETTINGS_FILE_EXT_PATH);
    DeleteFileA(SETTINGS_FILE_PUBLIC_PATH);
    picture_ = root() + "/label.png";
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 8;
    image.height = 8;
    image.format = PNG_FORMAT_GRAY;
    // An 8 x 8 grey picture of uniform value 30.
    const std::vector<png_byte> pixels(64, 30);
    ASSERT_TRUE(png_image_write_to_file(&image, picture_.c_str(), 0, pixels.data(), 0, nullptr));
  }

  kelo::testing::KeloResult Kelo(const std::vector<std::string>& args) { return kelo::testing::KeloRun(KELO_PROGRAM, args, root()); }

  std::string picture_;
};

TEST_F(PrintNotes, WithoutASpoolerServiceTheJobIsQueuedAndTheUserToldHowToStartOne) {
  // Only when no service runs is the job left queued and the user told to start one.
  ASSERT_FALSE(KeloSpoolerServiceRunning());
  const auto printed = Kelo({"print", "--colour-management", "none", picture_});
  ASSERT_EQ(printed.exitCode, 0) << printed.err;
  EXPECT_NE(printed.out.find("1 page queued as job"), std::string::npos) << printed.out;
  EXPECT_NE(printed.out.find("no spooler service runs"), std::string::npos) << printed.out;
  EXPECT_NE(printed.out.find("kelo spooler"), std::string::npos) << printed.out;

  // The job is in the queue, waiting.
  const auto jobs = Kelo({"job", "list"});
  ASSERT_EQ(jobs.exitCode, 0) << jobs.err;
  // The queued job shows in the list under its printer "Shop" as "queued".
  EXPECT_NE(jobs.out.find("Shop\tqueued\t"), std::string::npos) << jobs.out;

  // The first job found no settings files: the driver saved its settings, and says so.
  EXPECT_NE(printed.err.find("the driver saved this job's settings"), std::string::npos) << printed.err;
  // The file exists after the job, and SetUp removed it before, so this job's merge created it.
  EXPECT_NE(GetFileAttributesA(SETTINGS_FILE_EXT_PATH), INVALID_FILE_ATTRIBUTES);
}

TEST_F(PrintNotes, TheSettingsFilesTheDriverSavesHoldTheFormsSize) {
  for (const FormCase& form : kModelForms) {
    // Each job starts without settings files, so its merge saves that job's form; otherwise the
    // form saved by the previous job would override it.
    DeleteFileA(SETTINGS_FILE_EXT_PATH);
    DeleteFileA(SETTINGS_FILE_PUBLIC_PATH);
    const auto printed = Kelo({"print", "--form", form.name, "--colour-management", "none", picture_});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    DocumentSettings saved;
    std::memset(&saved, 0, sizeof saved);
    ASSERT_EQ(LoadSettingsFiles(&saved), 0) << form.name;
    EXPECT_EQ(saved.dmPublic.dmPaperSize, form.paperCode) << form.name;
    EXPECT_EQ(saved.dmPublic.dmPaperWidth, form.widthTenths) << form.name;
    EXPECT_EQ(saved.dmPublic.dmPaperLength, form.lengthTenths) << form.name;
  }
}

TEST_F(PrintNotes, WithTheSpoolerServiceRunningThePagesAreSent) {
  ASSERT_TRUE(KeloSpoolerServiceStart());
  const auto printed = Kelo({"print", "--colour-management", "none", picture_});
  // The service is stopped before the checks, so a failing ASSERT does not leave it running.
  KeloSpoolerServiceStop();
  ASSERT_EQ(printed.exitCode, 0) << printed.err;
  EXPECT_NE(printed.out.find("1 page sent"), std::string::npos) << printed.out;
  // With the service running, nothing is said about starting one.
  EXPECT_EQ(printed.out.find("no spooler service"), std::string::npos) << printed.out;
}

TEST_F(PrintNotes, OptionsTheSettingsFilesOverrideAreNamedWithTheWayOut) {
  // With no files, this first job's merge saves its settings: portrait and high quality.
  const auto first = Kelo({"print", "--orientation", "portrait", "--quality", "high", picture_});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  // That job's settings are now in the files: a second job asking otherwise loses.
  const auto second = Kelo({"print", "--orientation", "landscape", "--quality", "draft", "--copies", "2", picture_});
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_NE(second.err.find("--orientation landscape: the job gets orientation portrait"), std::string::npos) << second.err;
  EXPECT_NE(second.err.find("--quality draft: the job gets quality high"), std::string::npos) << second.err;
  // Copies are not held in the settings files, so --copies is never named as overridden.
  EXPECT_EQ(second.err.find("--copies"), std::string::npos) << second.err;
  EXPECT_NE(second.err.find("kelo settings reset"), std::string::npos) << second.err;

  // Once reset, the job's own options apply, and nothing is said of overrides.
  ASSERT_EQ(Kelo({"settings", "reset"}).exitCode, 0);
  const auto third = Kelo({"print", "--orientation", "landscape", "--quality", "draft", picture_});
  ASSERT_EQ(third.exitCode, 0) << third.err;
  EXPECT_EQ(third.err.find("override these options"), std::string::npos) << third.err;
}

}  // namespace
}  // namespace kelo::cli
