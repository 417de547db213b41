/*
 * Checks how ModelRecordLoadBytes and ModelRecordLoad turn data-file bytes into a ModelRecord
 * whose tables point into its own variable part. Each file is built with ModelFile, which writes
 * fields at fixed layout offsets, and the tests read the record's fields back. The cases cover
 * which table descriptors are kept or dropped, which files are refused with ERROR_INVALID_DATA,
 * and the limits that the loader clamps or rewrites. They also cover filtering forms by size,
 * ModelRecordCopy into caller storage, and InstalledPaperDefault taking the second form. The last
 * group writes files into the machine fixture's drive and loads them by path.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kelo_test_support.h"
#include "model/installed_paper.h"
#include "model/model_record.h"
#include "model_file_builder.h"

namespace {

using kelo::testing::FormValues;
using kelo::testing::ModelFile;
namespace off = kelo::testing;

struct RecordFree {
  void operator()(ModelRecord* model) const { ModelRecordFree(model); }
};
using Record = std::unique_ptr<ModelRecord, RecordFree>;

// ModelRecordLoadBytes returns null for a refused file, and the Record then holds nullptr.
Record Load(const std::vector<uint8_t>& bytes) { return Record(ModelRecordLoadBytes(bytes.data(), bytes.size())); }

// Sizes are in micrometres; kSquare's margins are given left, top, right, bottom with distinct
// values, so the paper test can tell each of them apart.
const FormValues kLabel{"Label 4x6", 101600, 152400};
const FormValues kSquare{"Square 100", 100000, 100000, 1000, 2000, 3000, 4000};

// Returns the builder with only the form table appended; the extra size is only filled in when
// Bytes() is called.
ModelFile WithForms(const std::vector<FormValues>& forms) {
  ModelFile file;
  file.Forms(forms);
  return file;
}

// Reads each name as a C string, which relies on the loader having terminated it inside its field.
std::vector<std::string> FormNames(const ModelRecord* model) {
  std::vector<std::string> names;
  for (WORD i = 0; i < model->forms.count; ++i) names.emplace_back(model->forms.entries[i].name);
  return names;
}

// --- Header and tables ---------------------------------------------------------------------

TEST(ModelRecordLoadTest, KeepsTheHeaderAndPointsTheFormsIntoItsOwnVariablePart) {
  ModelFile file = WithForms({kLabel, kSquare});
  file.Set16(off::kMaxCopiesAt, 999);
  const std::vector<uint8_t> bytes = file.Bytes();
  Record model = Load(bytes);
  ASSERT_NE(model, nullptr);

  // The four signature bytes written by the builder, read as a little-endian 32-bit value.
  EXPECT_EQ(model->signature, 0x746F6C50u);
  EXPECT_EQ(model->headerSize, 256);
  // Bytes() sets the extra size to the file length minus the 256-byte header, which here is two
  // 56-byte forms.
  EXPECT_EQ(model->extraSize, 2 * 56);
  EXPECT_STREQ(model->deviceName, "TEST MODEL");
  EXPECT_EQ(model->maxWidth, 105918);
  EXPECT_EQ(model->maxLength, 254000);
  EXPECT_EQ(model->flags, 0x0083u);
  EXPECT_EQ(model->rasterResolutionX, 300);
  EXPECT_EQ(model->maxCopies, 999);
  EXPECT_EQ(model->maxQuality, 4);
  // The builder fills the colour info with 1000 + i, so the first member is 1000 and the thirtieth
  // is 1029.
  EXPECT_EQ(model->colourInfo.Red.x, 1000);
  EXPECT_EQ(model->colourInfo.MagentaInYellowDye, 1029);
  EXPECT_EQ(model->devPelsDpi, 300u);
  EXPECT_EQ(model->htPatternSize, 5u);

  ASSERT_EQ(model->forms.count, 2);
  EXPECT_EQ(model->forms.size, 56);
  // The variable part follows the ModelRecord struct in the same allocation, so a kept table must
  // lie within [begin, begin + extraSize).
  const uint8_t* begin = reinterpret_cast<const uint8_t*>(model.get()) + sizeof(ModelRecord);
  const uint8_t* entries = reinterpret_cast<const uint8_t*>(model->forms.entries);
  EXPECT_GE(entries, begin);
  EXPECT_LE(entries + 2 * 56, begin + model->extraSize);
  // The form entries are copied byte for byte from offset 256 of the file.
  EXPECT_EQ(std::memcmp(entries, bytes.data() + 256, 2 * 56), 0);
  EXPECT_EQ(ModelRecordSize(model.get()), sizeof(ModelRecord) + 2 * 56);
  // Descriptors the builder left at zero give null tables, not a refused file.
  EXPECT_EQ(model->initString.data, nullptr);
  EXPECT_EQ(model->pens.entries, nullptr);
}

TEST(ModelRecordLoadTest, TablesAreKeptOnlyWhenTheirDescriptorIsUsable) {
  struct Case {
    const char* what;
    size_t descriptor;
    uint32_t count, size;
    bool zeroPosition;
    bool kept;
  };
  // In these cases a table survives only with a nonzero count, a nonzero position and the right
  // entry size (forms 56, pens 2, an init string of one entry with a nonzero size); any other case
  // drops the table but still loads the file.
  const Case cases[] = {
      {"init string of one entry", off::kInitStringAt, 1, 4, false, true},
      {"init string of two entries", off::kInitStringAt, 2, 2, false, false},
      {"init string of size 0", off::kInitStringAt, 1, 0, false, false},
      {"init string at position 0", off::kInitStringAt, 1, 4, true, false},
      {"forms of 56 bytes", off::kFormsAt, 1, 56, false, true},
      {"forms of 55 bytes", off::kFormsAt, 1, 55, false, false},
      {"no forms", off::kFormsAt, 0, 56, false, false},
      {"forms at position 0", off::kFormsAt, 1, 56, true, false},
      {"pens of 2 bytes", off::kPensAt, 3, 2, false, true},
      {"pens of 4 bytes", off::kPensAt, 3, 4, false, false},
      {"no pens", off::kPensAt, 0, 2, false, false},
      {"pens at position 0", off::kPensAt, 3, 2, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // 56 bytes behind the header that make a usable form, and serve the other tables as well.
    ModelFile file = WithForms({{"A", 60000, 30000}});
    // Clearing the form descriptor leaves only the descriptor under test pointing at the data.
    file.Descriptor(off::kFormsAt, 0, 0, 0);
    // Raster devices drop their pens, so the flags are switched to a plotter for the pen cases to
    // be meaningful.
    file.Set32(off::kFlagsAt, 0x0080);  // a pen plotter keeps its pens
    file.Descriptor(c.descriptor, c.count, c.size, c.zeroPosition ? 0 : 256);
    Record model = Load(file.Bytes());
    ASSERT_NE(model, nullptr);
    const uint8_t* table = c.descriptor == off::kInitStringAt ? model->initString.data
                           : c.descriptor == off::kFormsAt    ? reinterpret_cast<const uint8_t*>(model->forms.entries)
                                                              : reinterpret_cast<const uint8_t*>(model->pens.entries);
    const uint32_t count = c.descriptor == off::kInitStringAt ? model->initString.count
                           : c.descriptor == off::kFormsAt    ? model->forms.count
                                                              : model->pens.count;
    const uint32_t size = c.descriptor == off::kInitStringAt ? model->initString.size
                          : c.descriptor == off::kFormsAt    ? model->forms.size
                                                             : model->pens.size;
    // Position 256 is the first byte behind the header, so a kept table starts exactly at the
    // record's variable part.
    EXPECT_EQ(table, c.kept ? reinterpret_cast<const uint8_t*>(model.get()) + sizeof(ModelRecord) : nullptr);
    EXPECT_EQ(count, c.kept ? c.count : 0u);
    EXPECT_EQ(size, c.kept ? c.size : 0u);
  }
}

// --- Refused files ---------------------------------------------------------------------------

TEST(ModelRecordLoadTest, BadFilesYieldNoRecord) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // Applies the edit before Bytes(), so the extra size still matches the file length and only the
  // edited field is wrong.
  auto patched = [](void (*patch)(ModelFile&)) {
    ModelFile file = WithForms({kLabel, kSquare});
    patch(file);
    return file.Bytes();
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  {
    std::vector<uint8_t> bytes = WithForms({kLabel}).Bytes();
    // One byte short of the 256-byte header.
    bytes.resize(255);
    cases.push_back({"a header of 255 bytes", bytes});
  }
  cases.push_back({"wrong signature", patched([](ModelFile& f) { f.Set32(off::kSignatureAt, 0x746F6C51); })});
  cases.push_back({"header size 255", patched([](ModelFile& f) { f.Set16(off::kHeaderSizeAt, 255); })});
  {
    // The header says 0 even though a whole form table follows.
    std::vector<uint8_t> bytes = WithForms({kLabel, kSquare}).Bytes();
    // Patched after Bytes(), so the zero is not recomputed away.
    kelo::testing::Put16(bytes, off::kExtraSizeAt, 0);
    cases.push_back({"extra size 0 with a longer file", bytes});
  }
  {
    std::vector<uint8_t> bytes = WithForms({kLabel, kSquare}).Bytes();
    // The header still claims 112 bytes, but only 111 follow.
    bytes.pop_back();
    cases.push_back({"variable part one byte short", bytes});
  }
  {
    std::vector<uint8_t> bytes = WithForms({kLabel, kSquare}).Bytes();
    // The header claims 112 bytes, but none follow.
    bytes.resize(256);
    cases.push_back({"header alone", bytes});
  }
  // 260 + 2 × 56 = 372, which is 4 bytes past the end of the variable part at 256 + 112 = 368.
  cases.push_back({"forms reaching past the variable part", patched([](ModelFile& f) { f.Descriptor(off::kFormsAt, 2, 56, 256 + 4); })});
  // 3 × 56 = 168 bytes are needed, but only 112 exist.
  cases.push_back({"form count larger than the data", patched([](ModelFile& f) { f.Descriptor(off::kFormsAt, 3, 56, 256); })});
  cases.push_back({"form count 65535", patched([](ModelFile& f) { f.Descriptor(off::kFormsAt, 65535, 56, 256); })});
  cases.push_back({"forms inside the header", patched([](ModelFile& f) { f.Descriptor(off::kFormsAt, 1, 56, 8); })});
  // 0xFFFFFFF0 + 56 would wrap around in 32 bits, and the file must still be refused.
  cases.push_back({"forms far outside", patched([](ModelFile& f) { f.Descriptor(off::kFormsAt, 1, 56, 0xFFFFFFF0u); })});
  // 258 + 56 = 314 fits inside the variable part, so only the position 258 itself causes the
  // refusal.
  cases.push_back({"forms misaligned", patched([](ModelFile& f) { f.Descriptor(off::kFormsAt, 1, 56, 258); })});
  // An init string of 113 bytes is one more than the 112 available.
  cases.push_back({"init string past the end", patched([](ModelFile& f) { f.Descriptor(off::kInitStringAt, 1, 113, 256); })});
  // 57 pens × 2 bytes = 114 bytes, which exceeds the 112 available.
  cases.push_back({"pens past the end", patched([](ModelFile& f) { f.Descriptor(off::kPensAt, 57, 2, 256); })});
  {
    // A pen plotter must list at least its pen count of pens.
    ModelFile file = WithForms({kLabel, kSquare});
    file.Set32(off::kFlagsAt, 0x0080);
    file.Set16(off::kPenCountAt, 4);
    // Only three pens are listed against a pen count of 4.
    file.Pens({1, 2, 3});
    cases.push_back({"pen list shorter than the pen count", file.Bytes()});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing the last error first means a stale code cannot satisfy the check.
    SetLastError(0);
    EXPECT_EQ(ModelRecordLoadBytes(c.bytes.data(), c.bytes.size()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  }
}

// --- Load-time rules -------------------------------------------------------------------------

TEST(ModelRecordRulesTest, FlagsAndNameAreCut) {
  ModelFile file = WithForms({kLabel});
  // The bits above 0x0083 are set, and the loader clears them.
  file.Set32(off::kFlagsAt, 0xFFFFC083);
  // Fills all 32 bytes with no terminator; the loader keeps 31 characters and terminates the name.
  file.Name(off::kDeviceNameAt, std::string(32, 'N'));
  Record model = Load(file.Bytes());
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->flags, 0x0083u);
  EXPECT_EQ(std::string(model->deviceName), std::string(31, 'N'));
}

TEST(ModelRecordRulesTest, DeviceLimitsLeaveRoomForTheSmallestLabel) {
  struct Case {
    const char* what;
    int32_t maxWidth, maxLength, left, top, right, bottom;
    int32_t wantWidth, wantLength;
  };
  // The width less both margins must reach 2 in: 60000 − 5000 − 6000 = 49000, so the width is
  // raised by 1800 to 61800. A length of 0 or 20000 becomes 15240000 (600 in). The length less its
  // margins must reach 1 in: 30000 − 3000 − 2000 = 25000, so it becomes 30400.
  const Case cases[] = {
      {"roomy device kept", 105918, 254000, 0, 0, 0, 0, 105918, 254000},
      {"width less margins below 2 in", 60000, 254000, 5000, 0, 6000, 0, 61800, 254000},
      {"width less margins exactly 2 in", 60800, 254000, 5000, 0, 5000, 0, 60800, 254000},
      {"maximum length 20000 reads as open length", 105918, 20000, 0, 0, 0, 0, 105918, 15240000},
      {"maximum length 25400 kept", 105918, 25400, 0, 0, 0, 0, 105918, 25400},
      {"length less margins below 1 in", 105918, 30000, 0, 3000, 0, 2000, 105918, 30400},
      {"maximum length 0 reads as open length", 105918, 0, 0, 0, 0, 0, 105918, 15240000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The one small form sits exactly at 2 in × 1 in, so it survives every device limit tried
    // here.
    ModelFile file = WithForms({{"Small", 50800, 25400}});
    file.Set32(off::kMaxWidthAt, static_cast<uint32_t>(c.maxWidth));
    file.Set32(off::kMaxLengthAt, static_cast<uint32_t>(c.maxLength));
    file.Set32(off::kMarginLeftAt, static_cast<uint32_t>(c.left));
    file.Set32(off::kMarginTopAt, static_cast<uint32_t>(c.top));
    file.Set32(off::kMarginRightAt, static_cast<uint32_t>(c.right));
    file.Set32(off::kMarginBottomAt, static_cast<uint32_t>(c.bottom));
    Record model = Load(file.Bytes());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->maxWidth, c.wantWidth);
    EXPECT_EQ(model->maxLength, c.wantLength);
  }
}

// Adding two margins of INT32_MAX would overflow 32 bits; the width is raised to make room and
// ends up capped at INT32_MAX instead of wrapping.
TEST(ModelRecordRulesTest, MarginsNearTheEndsOf32BitsDoNotOverflow) {
  ModelFile file = WithForms({kLabel});
  file.Set32(off::kMarginLeftAt, 0x7FFFFFFF);
  file.Set32(off::kMarginRightAt, 0x7FFFFFFF);
  file.Set32(off::kMarginTopAt, 0x80000000u);
  file.Set32(off::kMarginBottomAt, 0x80000000u);
  Record model = Load(file.Bytes());
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->maxWidth, INT32_MAX);
  // The length less two very negative margins is large: the length is left as it was.
  EXPECT_EQ(model->maxLength, 254000);
}

// The Y resolutions are brought down to X (1200 to 600, 720 to 360). The device level is capped at
// 3, the scale at 10000 and the quality at 4. A point limit of 2 becomes 0, and the pen count is
// left alone because the device is raster.
TEST(ModelRecordRulesTest, ResolutionsAndCountsAreBounded) {
  ModelFile file = WithForms({kLabel});
  file.Set32(off::kPlotResolutionXAt, 600);
  file.Set32(off::kPlotResolutionYAt, 1200);
  file.Set16(off::kRasterResolutionXAt, 360);
  file.Set16(off::kRasterResolutionYAt, 720);
  file.Set16(off::kDeviceLevelAt, 7);
  file.Set16(off::kMaxScaleAt, 20000);
  file.Set16(off::kPenCountAt, 40);  // not bounded on a raster device
  file.Set16(off::kPointLimitAt, 2);
  file.Set16(off::kMaxQualityAt, 9);
  Record model = Load(file.Bytes());
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->plotResolutionY, 600);
  EXPECT_EQ(model->rasterResolutionY, 360);
  EXPECT_EQ(model->deviceLevel, 3);
  EXPECT_EQ(model->maxScale, 10000);
  EXPECT_EQ(model->penCount, 40);
  EXPECT_EQ(model->pointLimit, 0);
  EXPECT_EQ(model->maxQuality, 4);

  // The bounds themselves are kept unchanged, and a point limit of 3 is kept.
  file.Set16(off::kDeviceLevelAt, 3);
  file.Set16(off::kMaxScaleAt, 10000);
  file.Set16(off::kPointLimitAt, 3);
  file.Set16(off::kMaxQualityAt, 4);
  // Assigning to the Record frees the record from the first load.
  model = Load(file.Bytes());
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->deviceLevel, 3);
  EXPECT_EQ(model->maxScale, 10000);
  EXPECT_EQ(model->pointLimit, 3);
  EXPECT_EQ(model->maxQuality, 4);
}

TEST(ModelRecordRulesTest, TraySizeFollowsTheDeviceUnlessItAlreadyMatchesTheWidth) {
  struct Case {
    const char* what;
    uint32_t flags;
    int32_t trayWidth, trayLength;
    int32_t wantWidth, wantLength;
  };
  // With the 0x0100 bit set, the tray takes the device's width and length unless one tray side
  // already equals the device width. Without that bit, both tray sides become 0.
  const Case cases[] = {
      {"tray taken from the device", 0x0183, 0, 0, 105918, 254000},
      {"tray width equal to the device width kept", 0x0183, 105918, 50000, 105918, 50000},
      {"tray length equal to the device width kept", 0x0183, 70000, 105918, 70000, 105918},
      {"no tray flag", 0x0083, 70000, 105918, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModelFile file = WithForms({kLabel});
    file.Set32(off::kFlagsAt, c.flags);
    file.Set32(off::kTrayWidthAt, static_cast<uint32_t>(c.trayWidth));
    file.Set32(off::kTrayLengthAt, static_cast<uint32_t>(c.trayLength));
    Record model = Load(file.Bytes());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->trayWidth, c.wantWidth);
    EXPECT_EQ(model->trayLength, c.wantLength);
  }
}

TEST(ModelRecordRulesTest, MissingCyanLuminanceBringsTheDefaultColourInformation) {
  ModelFile file = WithForms({kLabel});
  // A cyan luminance of 0 makes the loader replace all thirty colour members with the defaults and
  // set devPelsDpi to 0, even though the builder wrote 300.
  file.Set32(off::kCyanYAt, 0);
  Record model = Load(file.Bytes());
  ASSERT_NE(model, nullptr);
  const int32_t expected[30] = {6380, 3350, 0, 2345, 6075, 0, 1410,  932,   0,     2000, 2450, 0, 5210, 2100, 0,
                                4750, 5100, 0, 3127, 3290, 0, 12500, 12500, 12500, 585,  120,  0, 0,    0,    10000};
  int32_t actual[30];
  // Reads the COLORINFO as thirty 32-bit integers in member order, the same order the builder
  // writes.
  std::memcpy(actual, &model->colourInfo, sizeof actual);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(actual[i], expected[i]) << "member " << i;
  EXPECT_EQ(model->devPelsDpi, 0u);

  COLORINFO defaults;
  ModelDefaultColourInfo(&defaults);
  // ModelDefaultColourInfo gives the same values that the loader substitutes.
  EXPECT_EQ(std::memcmp(&defaults, expected, sizeof expected), 0);
}

TEST(ModelRecordRulesTest, DevicePelsOutsideThirtyToTheResolutionBecomeZero) {
  // The accepted range is 30 up to the raster resolution of 300, inclusive; 29, 301 and 0 all
  // become 0.
  const std::pair<uint32_t, uint32_t> cases[] = {{29, 0}, {30, 30}, {300, 300}, {301, 0}, {0, 0}};
  for (const auto& [given, want] : cases) {
    SCOPED_TRACE(given);
    ModelFile file = WithForms({kLabel});
    file.Set32(off::kDevPelsDpiAt, given);
    Record model = Load(file.Bytes());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->devPelsDpi, want);
    // Cyan Y keeps the builder's value of 1000 + 11, which shows the colour defaults were not
    // triggered.
    EXPECT_EQ(model->colourInfo.Cyan.Y, 1011);
  }
}

TEST(ModelRecordRulesTest, PatternSizeAboveFifteenFollowsTheResolution) {
  struct Case {
    uint32_t resolution, size, want;
  };
  // A size of 15 or less is kept, 0 included. A larger size follows the X resolution: 2400 or more
  // gives 15, 1800 gives 13, 1200 gives 11, 900 gives 9, 400 gives 7, 180 gives 5, and anything
  // lower gives 3. For example, 2399 gives 13.
  const Case cases[] = {
      {600, 16, 7}, {600, 15, 15}, {2400, 16, 15}, {2399, 16, 13}, {1800, 99, 13}, {1799, 16, 11}, {1200, 16, 11}, {900, 16, 9},
      {899, 16, 7}, {400, 16, 7},  {399, 16, 5},   {180, 16, 5},   {179, 16, 3},   {0, 16, 3},     {300, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.resolution << " dpi, size " << c.size);
    ModelFile file = WithForms({kLabel});
    file.Set16(off::kRasterResolutionXAt, c.resolution);
    file.Set32(off::kHtPatternSizeAt, c.size);
    Record model = Load(file.Bytes());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->htPatternSize, c.want);
  }
}

// The builder's flags make the device raster, so the pen table and count are discarded and the
// flags stay unchanged.
TEST(ModelRecordRulesTest, RasterDevicesDropTheirPens) {
  ModelFile file = WithForms({kLabel});
  file.Set16(off::kPenCountAt, 2);
  file.Pens({1, 2});
  Record model = Load(file.Bytes());
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->pens.entries, nullptr);
  EXPECT_EQ(model->pens.count, 0);
  EXPECT_EQ(model->pens.size, 0);
  EXPECT_EQ(model->flags, 0x0083u);
}

// A bare plotter flag gains 0x0002 and 0x0200, and the pen count of 40 is capped at 32. Among the
// first 32 pens, a colour value above 10 becomes 0.
TEST(ModelRecordRulesTest, PenPlottersAreMarkedAndTheirPenColoursBounded) {
  ModelFile file = WithForms({kLabel});
  file.Set32(off::kFlagsAt, 0x0080);
  file.Set16(off::kPenCountAt, 40);
  std::vector<uint16_t> pens(34);
  for (size_t i = 0; i < pens.size(); ++i) pens[i] = static_cast<uint16_t>(i);
  file.Pens(pens);
  Record model = Load(file.Bytes());
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->flags, 0x0080u | 0x0002u | 0x0200u);
  EXPECT_EQ(model->penCount, 32);
  ASSERT_EQ(model->pens.count, 34);
  for (WORD i = 0; i < 32; ++i) EXPECT_EQ(model->pens.entries[i], i <= 10 ? i : 0) << "pen " << i;
  // Only the first pen-count pens are checked.
  EXPECT_EQ(model->pens.entries[32], 32);
  EXPECT_EQ(model->pens.entries[33], 33);
}

// --- Forms -----------------------------------------------------------------------------------

TEST(ModelRecordFormsTest, EachFormIsKeptOrRemovedByItsSize) {
  struct Case {
    const char* what;
    uint32_t flags;
    FormValues form;
    bool kept;
    int32_t keptLength;
  };
  // The cases below show the following. The minimum size is 2 in × 1 in. A length of 20000 or 0 is
  // a roll form, kept with length 0 only when the 0x0080 bit is set. The margins count against the
  // 1 in length: 30000 − 3000 − 1600 = 25400 passes. The width may reach 105918. A roll form wider
  // than that is kept up to the device length of 254000. INT32_MIN margins do not overflow.
  const Case cases[] = {
      {"smallest label", 0x0083, {"A", 50800, 25400}, true, 25400},
      {"length 20000 becomes a roll form", 0x0083, {"A", 60000, 20000}, true, 0},
      {"length 20000 without roll paper", 0x0003, {"A", 60000, 20000}, false, 0},
      {"roll form", 0x0083, {"A", 60000, 0}, true, 0},
      {"roll form without roll paper", 0x0003, {"A", 60000, 0}, false, 0},
      {"length less margins below 1 in", 0x0083, {"A", 60000, 30000, 0, 3000, 0, 2000}, false, 0},
      {"length less margins exactly 1 in", 0x0083, {"A", 60000, 30000, 0, 3000, 0, 1600}, true, 30000},
      {"width below 2 in", 0x0083, {"A", 50799, 30000}, false, 0},
      {"width less margins below 2 in", 0x0083, {"A", 60000, 30000, 5000, 0, 5000, 0}, false, 0},
      {"as wide as the device", 0x0083, {"A", 105918, 30000}, true, 30000},
      {"wider than the device", 0x0083, {"A", 105919, 200000}, false, 0},
      {"as long as the device", 0x0083, {"A", 60000, 254000}, true, 254000},
      {"longer than the device", 0x0083, {"A", 60000, 254001}, false, 0},
      {"wide roll form fed turned", 0x0083, {"A", 200000, 0}, true, 0},
      {"roll form wider than the device is long", 0x0083, {"A", 254001, 0}, false, 0},
      {"negative margins do not overflow", 0x0083, {"A", 60000, 30000, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN}, true, 30000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModelFile file = WithForms({c.form});
    file.Set32(off::kFlagsAt, c.flags);
    Record model = Load(file.Bytes());
    ASSERT_NE(model, nullptr);
    // When no form survives, the table is left with a count of 0 and a null pointer.
    if (!c.kept) {
      EXPECT_EQ(model->forms.count, 0);
      EXPECT_EQ(model->forms.entries, nullptr);
      continue;
    }
    ASSERT_EQ(model->forms.count, 1);
    EXPECT_EQ(model->forms.entries[0].width, c.form.width);
    EXPECT_EQ(model->forms.entries[0].length, c.keptLength);
  }
}

TEST(ModelRecordFormsTest, RemovedFormsCloseUpAndKeptNamesEndInTheirField) {
  // The rejected forms are too narrow and too long; the kept ones move up to fill their places,
  // and the 32-character name is cut to 31.
  ModelFile file = WithForms({
      {"Keep one", 60000, 30000},
      {"Too narrow", 40000, 30000},
      {std::string(32, 'L'), 70000, 40000},
      {"Too long", 60000, 300000},
      {"Keep three", 80000, 50000},
  });
  Record model = Load(file.Bytes());
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(FormNames(model.get()), (std::vector<std::string>{"Keep one", std::string(31, 'L'), "Keep three"}));
  EXPECT_EQ(model->forms.entries[1].width, 70000);
  EXPECT_EQ(model->forms.entries[2].length, 50000);
  EXPECT_EQ(model->forms.size, 56);
}

// --- Copies and the default paper ------------------------------------------------------------

TEST(ModelRecordCopyTest, CopyOwnsItsTablesOnceTheOriginalIsGone) {
  // Builds a file with all three tables: a plotter so the pens survive, and an init string
  // appended after the pens and pointed at through its returned offset.
  ModelFile file = WithForms({kLabel, kSquare});
  file.Set32(off::kFlagsAt, 0x0080);
  file.Set16(off::kPenCountAt, 2);
  file.Pens({3, 4});
  const size_t init = file.Append("INIT");
  file.Descriptor(off::kInitStringAt, 1, 4, static_cast<uint32_t>(init));
  Record model = Load(file.Bytes());
  ASSERT_NE(model, nullptr);

  // Rounds the record size up to whole 8-byte words, so the storage is large enough and aligned
  // for the record.
  std::vector<uint64_t> storage((ModelRecordSize(model.get()) + 7) / 8);
  ModelRecord* copy = ModelRecordCopy(model.get(), storage.data());
  // The original is freed before the checks, so the copy's tables are read with the original's
  // memory gone.
  model.reset();

  const uint8_t* begin = reinterpret_cast<const uint8_t*>(storage.data()) + sizeof(ModelRecord);
  const uint8_t* end = begin + copy->extraSize;
  // Each of the three table pointers must land inside the copy's own variable part.
  for (const void* table : {static_cast<const void*>(copy->forms.entries), static_cast<const void*>(copy->pens.entries),
                            static_cast<const void*>(copy->initString.data)}) {
    EXPECT_GE(static_cast<const uint8_t*>(table), begin);
    EXPECT_LT(static_cast<const uint8_t*>(table), end);
  }
  EXPECT_EQ(FormNames(copy), (std::vector<std::string>{"Label 4x6", "Square 100"}));
  EXPECT_EQ(copy->pens.entries[1], 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(copy->initString.data), 4), "INIT");
}

// The default paper is the second form: its name and size, with an imaging area running from the
// left and top margins to the size less the right and bottom margins, for example 100000 − 3000 =
// 97000.
TEST(InstalledPaperTest, DefaultIsTheSecondFormInsideItsMargins) {
  Record model = Load(WithForms({kLabel, kSquare}).Bytes());
  ASSERT_NE(model, nullptr);
  InstalledPaper paper;
  // Filling the paper with 0xAB first exposes any field the call leaves unwritten.
  std::memset(&paper, 0xAB, sizeof paper);
  InstalledPaperDefault(model.get(), &paper);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(paper.name)), u"Square 100");
  EXPECT_EQ(paper.width, 100000);
  EXPECT_EQ(paper.length, 100000);
  EXPECT_EQ(paper.left, 1000);
  EXPECT_EQ(paper.top, 2000);
  EXPECT_EQ(paper.right, 100000 - 3000);
  EXPECT_EQ(paper.bottom, 100000 - 4000);
}

TEST(InstalledPaperTest, ModelWithoutASecondFormGivesAnAllZeroPaper) {
  // With no forms, 8 zero bytes are appended because a header alone is refused; with one form
  // there is no second form. Either way the paper must come back all zero.
  for (size_t forms : {0u, 1u}) {
    SCOPED_TRACE(forms);
    ModelFile file = forms == 0 ? ModelFile() : WithForms({kLabel});
    if (forms == 0) file.Append(std::string(8, '\0'));
    Record model = Load(file.Bytes());
    ASSERT_NE(model, nullptr);
    InstalledPaper paper;
    std::memset(&paper, 0xAB, sizeof paper);
    InstalledPaperDefault(model.get(), &paper);
    const InstalledPaper zero{};
    EXPECT_EQ(std::memcmp(&paper, &zero, sizeof paper), 0);
  }
}

TEST(InstalledPaperTest, NameTakesAtMost31Characters) {
  // A record built in memory without loading, so the second name has no terminator for the loader
  // to add.
  ModelForm forms[2] = {};
  std::memset(forms[1].name, 'N', sizeof forms[1].name);  // no terminator at all
  forms[1].width = 60000;
  ModelRecord model{};
  model.forms.count = 2;
  model.forms.size = 56;
  model.forms.entries = forms;
  InstalledPaper paper;
  InstalledPaperDefault(&model, &paper);
  // InstalledPaperDefault copies at most 31 characters and terminates the name itself.
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(paper.name)), std::u16string(31, u'N'));
}

// --- Loading from a file ---------------------------------------------------------------------

class ModelRecordFileTest : public kelo::testing::MachineTest {
 protected:
  // Maps the Windows path to its host file and creates the missing parent directories before
  // writing the bytes.
  void Write(const std::string& windowsPath, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path host = HostPath(windowsPath);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream out(host, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
};

TEST_F(ModelRecordFileTest, LoadsFromTheDriverFolderWhateverTheCaseOfThePath) {
  Write("c:\\drivers\\model.dat", WithForms({kLabel, kSquare}).Bytes());
  // The file was written in lower case and is opened in mixed case.
  Record model(ModelRecordLoad(u"C:\\Drivers\\MODEL.DAT"));
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(FormNames(model.get()), (std::vector<std::string>{"Label 4x6", "Square 100"}));
}

TEST_F(ModelRecordFileTest, BytesBeyondTheVariablePartAreIgnored) {
  std::vector<uint8_t> bytes = WithForms({kLabel, kSquare}).Bytes();
  // 1000 bytes after the variable part are ignored, and extraSize still reports only the 112 bytes
  // that the header declares.
  bytes.resize(bytes.size() + 1000, 0xEE);
  Write("c:\\drivers\\model.dat", bytes);
  Record model(ModelRecordLoad(u"c:\\drivers\\model.dat"));
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->extraSize, 2 * 56);
}

TEST_F(ModelRecordFileTest, ShortOrMissingFilesAreRefused) {
  std::vector<uint8_t> withoutExtra = WithForms({kLabel, kSquare}).Bytes();
  kelo::testing::Put16(withoutExtra, off::kExtraSizeAt, 0);
  std::vector<uint8_t> truncated = WithForms({kLabel, kSquare}).Bytes();
  // 256 + 56 + 10 = 322 bytes, so only 66 of the 112 declared bytes follow the header.
  truncated.resize(256 + 56 + 10);
  std::vector<uint8_t> shortHeader = truncated;
  // Cut to 100 bytes, shorter than the header itself.
  shortHeader.resize(100);
  Write("c:\\drivers\\noextra.dat", withoutExtra);
  Write("c:\\drivers\\truncated.dat", truncated);
  Write("c:\\drivers\\short.dat", shortHeader);

  const std::pair<const char16_t*, DWORD> cases[] = {
      {u"c:\\drivers\\noextra.dat", ERROR_INVALID_DATA},
      {u"c:\\drivers\\truncated.dat", ERROR_INVALID_DATA},
      {u"c:\\drivers\\short.dat", ERROR_INVALID_DATA},
      {u"c:\\drivers\\absent.dat", ERROR_FILE_NOT_FOUND},
  };
  for (const auto& [path, error] : cases) {
    // Narrows each char16_t of the path to char for the trace message only.
    SCOPED_TRACE(testing::Message() << std::string(path, path + std::char_traits<char16_t>::length(path)));
    SetLastError(0);
    EXPECT_EQ(ModelRecordLoad(path), nullptr);
    EXPECT_EQ(GetLastError(), error);
  }
}

}  // namespace
