// The settings record's defaults and its conversion between public sizes, checked as bytes
// at the offsets of the format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "model/model_cache.h"
#include "settings/convert_settings.h"
#include "settings/default_settings.h"
#include "settings_bytes.h"

namespace {

using namespace kelo::testing;

// The default record of the format for a model whose second form is "Roll Paper
// 100(mm)x100(mm)", built from the format's own table.
Bytes DefaultImage(const std::u16string& deviceName) {
  // The field mask is the one the model that offers everything gets, and several model cases below
  // clear a single bit of this same value to show which field a model limit drops.
  Bytes record = RecordWithFields(0x02013D1F);
  record.SetText(kDmDeviceNameAt, deviceName);
  // Width and length are in tenths of a millimetre here, so the 100 mm by 100 mm second form gives
  // 1000 and 1000; the 80 mm by 50 mm case below gives 800 and 500.
  record.Set16(kOrientationAt, 1).Set16(kPaperSizeAt, 0x4001).Set16(kPaperLengthAt, 1000).Set16(kPaperWidthAt, 1000);
  record.Set16(kScaleAt, 100).Set16(kCopiesAt, 1).Set16(kPrintQualityAt, -4).Set16(kColourAt, 2).Set16(kDuplexAt, 1);
  record.Set16(kYResolutionAt, 300).SetText(kFormNameAt, u"Roll Paper 100(mm)x100(mm)");
  record.Set32(kPelsWidthAt, 1000).Set32(kPelsHeightAt, 1000).Set32(kMediaTypeAt, 5);
  record.Set32(kCutPagesAt, 1).Set32(kCutModeAt, 1).Set32(kPrivFlagsAt, 1);
  return record;
}

// SetDefaultSettings writes straight into the buffer of a fresh Bytes, so any byte the call does
// not set keeps the value Bytes starts with, and the comparisons see it; paper is filled only when
// a pointer is given.
Bytes Defaults(ModelRecord* model, const char16_t* name, SettingsPaper* paper = nullptr) {
  Bytes record;
  SetDefaultSettings(model, name, reinterpret_cast<DocumentSettings*>(record.data()), paper);
  return record;
}

// The fully featured model needs no changes to the image, and the name passed in lands in the
// device name field.
TEST(DefaultSettingsTest, AreTheFixedImageForAModelThatOffersEverything) {
  Model model = ModelMake();
  EXPECT_EQ(Defaults(model.get(), u"RZ-T300").vector(), DefaultImage(u"RZ-T300").vector());
}

struct ModelCase {
  const char* what;
  std::function<void(ModelFile&)> model;
  std::vector<FormValues> forms;
  std::function<void(Bytes&)> expected;  // the changes to the default image
};

void PrintTo(const ModelCase& row, std::ostream* out) { *out << row.what; }

class DefaultSettingsModelTest : public ::testing::TestWithParam<ModelCase> {};

// Each case starts from the fixed image, applies only its own changes, then compares every byte,
// so a limit that moves any field other than the ones the case names fails it.
TEST_P(DefaultSettingsModelTest, FollowTheModelsLimits) {
  const ModelCase& row = GetParam();
  Model model = ModelMake(row.forms, row.model);
  ASSERT_NE(model, nullptr);
  Bytes expected = DefaultImage(u"RZ");
  row.expected(expected);
  EXPECT_EQ(Defaults(model.get(), u"RZ").vector(), expected.vector()) << row.what;
}

// For example, a maximum scale of 50 makes the default scale 50 instead of 100, while a maximum of
// 0 keeps the scale but drops its bit from the field mask; with fewer than two forms there is no
// second form, so paper size, width, length and form name are all zero or empty.
INSTANTIATE_TEST_SUITE_P(
    Models, DefaultSettingsModelTest,
    ::testing::Values(
        ModelCase{"no scaling", [](ModelFile& f) { f.Set16(kMaxScaleAt, 0); }, TestForms(),
                  [](Bytes& r) { r.Set32(kFieldsAt, 0x02013D1F & ~kScaleBit); }},
        ModelCase{"scale up to 50 %", [](ModelFile& f) { f.Set16(kMaxScaleAt, 50); }, TestForms(), [](Bytes& r) { r.Set16(kScaleAt, 50); }},
        ModelCase{"one copy", [](ModelFile& f) { f.Set16(kMaxCopiesAt, 1); }, TestForms(),
                  [](Bytes& r) { r.Set32(kFieldsAt, 0x02013D1F & ~kCopiesBit); }},
        ModelCase{"no quality levels", [](ModelFile& f) { f.Set16(kMaxQualityAt, 0); }, TestForms(),
                  [](Bytes& r) { r.Set32(kFieldsAt, 0x02013D1F & ~kQualityBit); }},
        ModelCase{"low quality by default", [](ModelFile& f) { f.Set32(kFlagsAt, 0x8B); }, TestForms(),
                  [](Bytes& r) { r.Set16(kPrintQualityAt, -2); }},
        ModelCase{"monochrome raster", [](ModelFile& f) { f.Set32(kFlagsAt, 0x81); }, TestForms(),
                  [](Bytes& r) { r.Set32(kFieldsAt, 0x02013D1F & ~kColourBit).Set16(kColourAt, 1); }},
        ModelCase{
            "second form 80 x 50 mm",
            [](ModelFile&) {},
            {TestForms()[0], TestForms()[2]},
            [](Bytes& r) { r.Set16(kPaperWidthAt, 800).Set16(kPaperLengthAt, 500).SetText(kFormNameAt, u"Roll Paper 80(mm)x50(mm)"); }},
        ModelCase{"one form: no paper",
                  [](ModelFile&) {},
                  {TestForms()[1]},
                  [](Bytes& r) { r.Set16(kPaperSizeAt, 0).Set16(kPaperWidthAt, 0).Set16(kPaperLengthAt, 0).SetText(kFormNameAt, u""); }},
        ModelCase{"no forms: no paper",
                  [](ModelFile&) {},
                  {},
                  [](Bytes& r) { r.Set16(kPaperSizeAt, 0).Set16(kPaperWidthAt, 0).Set16(kPaperLengthAt, 0).SetText(kFormNameAt, u""); }}));

// The cache is created and freed around this test, and the model's own device name is checked
// after each call to see whether the name passed in was copied into it.
TEST(DefaultSettingsTest, AShortNameBecomesTheModelsDeviceNameAndALongOneIsCut) {
  ModelCacheCreate();
  Model model = ModelMake();
  const std::u16string name31 = u"Label printer with 31 character";
  ASSERT_EQ(name31.size(), 31u);
  EXPECT_EQ(Defaults(model.get(), name31.c_str()).Text(kDmDeviceNameAt), name31);
  // A name that fits in 31 characters is also copied into the model, as narrow text.
  EXPECT_STREQ(model->deviceName, "Label printer with 31 character");

  const std::u16string name40 = u"A driver name of forty characters, long.";
  ASSERT_EQ(name40.size(), 40u);
  Bytes record = Defaults(model.get(), name40.c_str());
  EXPECT_EQ(record.Text(kDmDeviceNameAt), name40.substr(0, 31));
  // The terminator follows the 31st UTF-16 unit, which is 31 × 2 = 62 bytes from the start of the
  // field.
  EXPECT_EQ(record.U16(kDmDeviceNameAt + 62), 0u);
  EXPECT_STREQ(model->deviceName, "Label printer with 31 character");  // unchanged
  ModelCacheFree();
}

// A null name and an empty one both fall back to the model's device name, and with the null name
// the rest of the record is still the fixed image.
TEST(DefaultSettingsTest, WithoutANameTheModelsDeviceNameIsUsed) {
  Model model = ModelMake();
  EXPECT_EQ(Defaults(model.get(), nullptr).vector(), DefaultImage(u"TEST MODEL").vector());
  EXPECT_EQ(Defaults(model.get(), u"").Text(kDmDeviceNameAt), u"TEST MODEL");
}

TEST(DefaultSettingsTest, TheRenderDriverGetsTheDefaultFormInsideItsMargins) {
  Model withMargins = ModelMake({TestForms()[0], TestForms()[2]});
  SettingsPaper paper;
  // Filling the paper with 0xAB first makes any field the call does not write show up as a wrong
  // value.
  std::memset(&paper, 0xAB, sizeof paper);
  Defaults(withMargins.get(), u"RZ", &paper);
  // Sizes here are in thousandths of a millimetre, so the 80 mm by 50 mm form gives 80000 by
  // 50000, and the right and bottom edges are the size less the right and bottom margins.
  EXPECT_EQ(paper.size.cx, 80000);
  EXPECT_EQ(paper.size.cy, 50000);
  EXPECT_EQ(paper.imageableArea.left, 1000);
  EXPECT_EQ(paper.imageableArea.top, 2000);
  EXPECT_EQ(paper.imageableArea.right, 80000 - 3000);
  EXPECT_EQ(paper.imageableArea.bottom, 50000 - 4000);

  Model oneForm = ModelMake({TestForms()[0]});
  std::memset(&paper, 0xAB, sizeof paper);
  Defaults(oneForm.get(), u"RZ", &paper);
  // With a single form there is no default paper, and the whole structure is cleared rather than
  // left as it was.
  const SettingsPaper none = {};
  EXPECT_EQ(std::memcmp(&paper, &none, sizeof paper), 0);
}

// --- Conversion between public sizes -------------------------------------------------------

// A record of the given sizes whose every byte outside the header says where it came from.
std::vector<uint8_t> Record(uint16_t size, uint16_t extra, uint16_t specVersion, uint8_t seed) {
  std::vector<uint8_t> bytes(size_t{size} + extra);
  // Byte i holds seed + 7i modulo 256, so each record and each position within it differ, and a
  // byte found in the output shows which record and offset it came from.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
  // Only the first 72 bytes are taken as the header; the four fields are set there and copied back
  // over the pattern.
  Bytes header(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 72));
  header.Set16(kSpecVersionAt, specVersion).Set16(kDriverVersionAt, 0x0500 + seed).Set16(kSizeAt, size).Set16(kDriverExtraAt, extra);
  std::copy(header.vector().begin(), header.vector().end(), bytes.begin());
  return bytes;
}

LONG Convert(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
  return ConvertSettings(reinterpret_cast<const DEVMODEW*>(in.data()), reinterpret_cast<DEVMODEW*>(out.data()));
}

struct ConvertCase {
  uint16_t inSize, inExtra, inSpec, outSize, outExtra, outSpec;
  uint16_t expectedSpec;
};

void PrintTo(const ConvertCase& row, std::ostream* out) {
  *out << row.inSize << "+" << row.inExtra << " into " << row.outSize << "+" << row.outExtra;
}

class ConvertSettingsTest : public ::testing::TestWithParam<ConvertCase> {};

// The result is the count of bytes copied: the smaller public size plus the smaller private size,
// for example 220+788 into 188+788 gives 188 + 788 = 976.
TEST_P(ConvertSettingsTest, CopiesWhatBothRecordsHoldAndKeepsTheOutputsShape) {
  const ConvertCase& row = GetParam();
  const std::vector<uint8_t> in = Record(row.inSize, row.inExtra, row.inSpec, 1);
  std::vector<uint8_t> out = Record(row.outSize, row.outExtra, row.outSpec, 100);
  const std::vector<uint8_t> before = out;
  const size_t publicBytes = std::min(row.inSize, row.outSize);
  const size_t privateBytes = std::min(row.inExtra, row.outExtra);

  ASSERT_EQ(Convert(in, out), static_cast<LONG>(publicBytes + privateBytes));
  const Bytes result(out);
  EXPECT_EQ(result.U16(kSpecVersionAt), row.expectedSpec);
  // The driver version, size and extra size stay the output's own, so the output keeps its shape
  // and does not take the input's.
  EXPECT_EQ(result.U16(kDriverVersionAt), 0x0500u + 100);
  EXPECT_EQ(result.U16(kSizeAt), row.outSize);
  EXPECT_EQ(result.U16(kDriverExtraAt), row.outExtra);
  for (size_t i = 0; i < row.outSize; ++i) {
    // The header fields between the spec version and the field mask are checked above, so the byte
    // loop skips them.
    if (i >= kSpecVersionAt && i < kFieldsAt) continue;
    ASSERT_EQ(out[i], i < publicBytes ? in[i] : before[i]) << "public byte " << i;
  }
  for (size_t i = 0; i < row.outExtra; ++i) {
    ASSERT_EQ(out[row.outSize + i], i < privateBytes ? in[row.inSize + i] : before[row.outSize + i]) << "private byte " << i;
  }
}

// The spec version follows the output size when it is known, even over a spec the output already
// states: 188 gives 0x0320, 212 gives 0x0400, 220 gives 0x0401. Only the output of unknown size
// 150 keeps its own 0x0333, and an input of unknown size 200 is still accepted when it states a
// spec.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ConvertSettingsTest,
    ::testing::Values(ConvertCase{220, 788, 0x0401, 188, 788, 0, 0x0320}, ConvertCase{188, 788, 0x0320, 220, 788, 0, 0x0401},
                      ConvertCase{220, 788, 0x0401, 212, 788, 0, 0x0400}, ConvertCase{212, 788, 0x0400, 220, 788, 0, 0x0401},
                      ConvertCase{212, 788, 0x0400, 188, 788, 0x0401, 0x0320}, ConvertCase{220, 788, 0x0401, 220, 100, 0, 0x0401},
                      ConvertCase{220, 0, 0x0401, 220, 788, 0, 0x0401}, ConvertCase{200, 788, 0x0123, 220, 788, 0, 0x0401},
                      ConvertCase{220, 788, 0x0401, 150, 20, 0x0333, 0x0333}));

TEST(ConvertSettingsRoundTripTest, ThroughTheOlderSizesKeepsWhatTheyHold) {
  const std::vector<uint8_t> original = Record(220, 788, 0x0401, 9);
  std::vector<uint8_t> old351 = Record(188, 788, 0, 50);
  std::vector<uint8_t> nt4 = Record(212, 788, 0, 60);
  std::vector<uint8_t> back = Record(220, 788, 0, 70);
  const std::vector<uint8_t> backBefore = back;

  // Each step copies only what both records hold, so the middle steps return 188 + 788, and the
  // last returns 212 + 788.
  ASSERT_EQ(Convert(original, old351), 188 + 788);
  ASSERT_EQ(Convert(old351, nt4), 188 + 788);
  ASSERT_EQ(Convert(nt4, back), 212 + 788);
  const Bytes result(back);
  EXPECT_EQ(result.U16(kSpecVersionAt), 0x0401u);
  EXPECT_EQ(result.U16(kSizeAt), 220u);
  EXPECT_EQ(result.U16(kDriverExtraAt), 788u);
  // Below 188 bytes and in the private part the original comes back; 188..211 are the
  // 212-byte record's own bytes, 212..219 the destination's.
  for (size_t i = kFieldsAt; i < 188; ++i) ASSERT_EQ(back[i], original[i]) << i;
  for (size_t i = 188; i < 212; ++i) ASSERT_EQ(back[i], nt4[i]) << i;
  for (size_t i = 212; i < 220; ++i) ASSERT_EQ(back[i], backBefore[i]) << i;
  for (size_t i = 220; i < 1008; ++i) ASSERT_EQ(back[i], original[i]) << i;
  // The leading 64 bytes, which the loops above skip, also come back from the original.
  EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.begin() + 64), std::vector<uint8_t>(original.begin(), original.begin() + 64));
}

TEST(ConvertSettingsRefusalTest, MissingRecordsAndSizesItCannotTell) {
  std::vector<uint8_t> out = Record(220, 788, 0, 1);
  const std::vector<uint8_t> in = Record(220, 788, 0x0401, 2);
  // Either record missing gives -1.
  EXPECT_EQ(ConvertSettings(nullptr, reinterpret_cast<DEVMODEW*>(out.data())), -1);
  EXPECT_EQ(ConvertSettings(reinterpret_cast<const DEVMODEW*>(in.data()), nullptr), -1);

  // A size of 200 with a spec version of 0 cannot be told apart, so the call refuses and leaves
  // the output untouched; the same size with spec 0x0123 converts in the cases above.
  const std::vector<uint8_t> odd = Record(200, 788, 0, 3);  // unknown size, no dmSpecVersion
  const std::vector<uint8_t> before = out;
  EXPECT_EQ(Convert(odd, out), -1);
  EXPECT_EQ(out, before);

  // Likewise for an output of unknown size with no spec version, unlike the 150-byte output with
  // spec 0x0333 above.
  std::vector<uint8_t> oddOut = Record(150, 20, 0, 4);  // unknown size, no dmSpecVersion
  const std::vector<uint8_t> oddBefore = oddOut;
  EXPECT_EQ(Convert(in, oddOut), -1);
  EXPECT_EQ(oddOut, oddBefore);
}

}  // namespace
