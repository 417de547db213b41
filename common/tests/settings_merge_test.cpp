// The settings merge: the paper choice among the model's and the spooler's forms, the rules of
// every public and private field, the records it reads whatever their shape, and the
// settings files it applies. Records are built and read as bytes at the format's offsets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "kelo_test_support.h"
#include "settings/form_list.h"
#include "settings/merge_settings.h"
#include "settings/settings_files.h"
#include "settings_bytes.h"

namespace {

using namespace kelo::testing;

// The fields word used wherever a record asks for every field; DistinctRecord in the settings
// files tests uses the same value.
constexpr uint32_t kAllFields = 0x02013D1F;
// What every merged record holds: orientation, paper, scale, copies, resolution, quality,
// colour and material.
constexpr uint32_t kCompleteFields = kOrientationBit | kPaperSizeBit | kPaperLengthBit | kPaperWidthBit | kScaleBit | kCopiesBit |
                                     kYResolutionBit | kQualityBit | kColourBit | kMediaTypeBit;

// The spooler's forms of the test machine: two user forms that fit the test model and three
// that the list leaves out.
struct SpoolerForm {
  std::u16string name;
  // FORM_USER or FORM_PRINTER. Only user forms are meant to reach the list, so the printer form is
  // left out even though it has the same size as "User 60x40".
  DWORD flags;
  // Thousandths of a millimetre, as FORM_INFO_1W takes them. "User too wide" is 105919, just past
  // the model's 1059 tenths of a millimetre, and "User too short" is 25399, just under the 254
  // minimum.
  SIZEL size;
};
// clang-format off
const SpoolerForm kSpoolerForms[] = {
    {u"User 60x40", FORM_USER, {60000, 40000}},
    {u"User too wide", FORM_USER, {105919, 50000}},
    {u"User too short", FORM_USER, {60000, 25399}},
    {u"User 2in x 1in", FORM_USER, {50800, 25400}},
    {u"Printer form", FORM_PRINTER, {60000, 40000}},
};
// clang-format on
constexpr int kUser60x40 = 4;  // list index: after the model's four forms
// 2 in x 1 in is 50800 x 25400 thousandths, exactly at the minimum length, so it is listed where
// 25399 is not.
constexpr int kUser2x1 = 5;
// Four model forms plus two user forms, so 0x4000 + 6 is the first code past the list.
constexpr int kListed = 6;

class SettingsMergeTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_TRUE(CreateDirectoryA("c:\\temp", NULL));
    // A null printer name opens the local print server. Its handle is where the forms are added
    // and is what the merge reads them from.
    ASSERT_TRUE(OpenPrinterW(nullptr, &server_, nullptr));
    for (const SpoolerForm& form : kSpoolerForms) {
      std::u16string name = form.name;
      // The imageable area is the whole form, so spooler forms carry no margins.
      FORM_INFO_1W info = {form.flags, name.data(), form.size, {0, 0, form.size.cx, form.size.cy}};
      ASSERT_TRUE(AddFormW(server_, 1, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
    }
    model_ = ModelMake();
    ASSERT_NE(model_, nullptr);
  }
  void TearDown() override {
    ClosePrinter(server_);
    MachineTest::TearDown();
  }

  // Merges `in` as the spooler would hand it over: exactly dmSize + dmDriverExtra bytes.
  Bytes Merge(const Bytes& in, DWORD* result, const ModelRecord* model = nullptr, SettingsPaper* paper = nullptr) {
    // Every byte is first set to 0xCD so that any byte the merge fails to write stands out.
    Bytes out;
    std::memset(out.data(), 0xCD, out.size());
    // dmSize plus dmDriverExtra, but never less than 72. The header-only test relies on that
    // floor: 60 + 12 = 72.
    const size_t size = std::max<size_t>(72, in.U16(kSizeAt) + in.U16(kDriverExtraAt));
    // The request is cut at the size it claims. If that size exceeds what `in` holds, the rest is
    // zero-filled, so the merge never reads past its own buffer.
    std::vector<uint8_t> exact(in.vector().begin(), in.vector().begin() + static_cast<ptrdiff_t>(std::min(size, in.size())));
    exact.resize(size, 0);
    *result = MergeSettings(server_, model != nullptr ? model : model_.get(), reinterpret_cast<const DEVMODEW*>(exact.data()),
                            reinterpret_cast<DocumentSettings*>(out.data()), paper);
    return out;
  }

  // The first merge on a machine without settings files: it saves the record and keeps it.
  Bytes MergeFresh(const Bytes& in, DWORD* result, const ModelRecord* model = nullptr) {
    // With both files gone, the merge's load fails and saves the merged record instead, so no
    // earlier test's files can override the request.
    FilesRemove();
    return Merge(in, result, model);
  }

  void FilesRemove() const {
    // Removing a file that does not exist is not an error here, so the call also serves on a fresh
    // machine.
    std::filesystem::remove(HostPath("c:\\temp\\kelocfgv1.g"));
    std::filesystem::remove(HostPath("c:\\temp\\kelocfgv2.g"));
  }
  std::vector<uint8_t> FileRead(const char* path) const {
    const std::string text = ReadHostFile(HostPath(path));
    return std::vector<uint8_t>(text.begin(), text.end());
  }
  void FileWrite(const char* path, const std::vector<uint8_t>& bytes) const {
    std::ofstream(HostPath(path), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // Opened in SetUp and closed in TearDown. It is passed to FormListBuild and MergeSettings as the
  // source of the spooler's forms.
  HANDLE server_ = nullptr;
  Model model_;
};

// --- The form list ---------------------------------------------------------------------------

std::vector<std::u16string> Names(const FormList* list) {
  std::vector<std::u16string> names;
  for (DWORD i = 0; i < list->count; ++i) names.emplace_back(list->entries[i].name);
  return names;
}

TEST_F(SettingsMergeTest, FormListHoldsTheModelsFormsThenTheSpoolersUserFormsThatFit) {
  // TRUE puts the model's own forms in front of the spooler's user forms, while FALSE lists only
  // the spooler's. Paper codes are 0x4000 plus an index into this list.
  FormList* list = FormListBuild(server_, model_.get(), TRUE);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Names(list),
            (std::vector<std::u16string>{u"Roll Paper 100(mm)x150(mm)", u"Roll Paper 100(mm)x100(mm)", u"Roll Paper 80(mm)x50(mm)",
                                         u"Odd 101.55x50.849", u"User 60x40", u"User 2in x 1in"}));
  // The model's third form keeps its margins in the list: 1 mm left, 2 mm top, 3 mm right (80000 -
  // 77000) and 4 mm bottom (50000 - 46000).
  const FormListEntry& margins = list->entries[2];
  EXPECT_EQ(margins.flags, 0u);
  EXPECT_EQ(margins.size.cx, 80000);
  EXPECT_EQ(margins.size.cy, 50000);
  EXPECT_EQ(margins.imageableArea.left, 1000);
  EXPECT_EQ(margins.imageableArea.top, 2000);
  EXPECT_EQ(margins.imageableArea.right, 77000);
  EXPECT_EQ(margins.imageableArea.bottom, 46000);
  EXPECT_EQ(list->entries[kUser2x1].size.cy, 25400);
  FormListFree(list);

  list = FormListBuild(server_, model_.get(), FALSE);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"User 60x40", u"User 2in x 1in"}));
  FormListFree(list);

  // Without the spooler's forms the model's are still there.
  list = FormListBuild(nullptr, model_.get(), TRUE);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count, 4u);
  FormListFree(list);
}

// --- Paper -----------------------------------------------------------------------------------

TEST_F(SettingsMergeTest, NoFieldsGiveTheDefaultsWithTheSecondForm) {
  // Starting at 1 proves that the merge writes a 0 result itself.
  DWORD result = 1;
  const Bytes out = MergeFresh(RecordWithFields(0), &result);
  EXPECT_EQ(result, 0u);
  // Beyond the complete set, the form-name bit is set because a listed form was chosen.
  EXPECT_EQ(out.U32(kFieldsAt), kCompleteFields | kFormNameBit);
  // Entry 1 is the fallback paper: 100 x 100 mm, which is 1000 x 1000 in tenths of a millimetre.
  EXPECT_EQ(out.U16(kPaperSizeAt), 0x4001u);
  EXPECT_EQ(out.I16(kPaperWidthAt), 1000);
  EXPECT_EQ(out.I16(kPaperLengthAt), 1000);
  EXPECT_EQ(out.Text(kFormNameAt), u"Roll Paper 100(mm)x100(mm)");
  EXPECT_EQ(out.I16(kOrientationAt), 1);
  EXPECT_EQ(out.I16(kScaleAt), 100);
  EXPECT_EQ(out.I16(kCopiesAt), 1);
  EXPECT_EQ(out.I16(kPrintQualityAt), -4);
  EXPECT_EQ(out.I16(kColourAt), 2);
  EXPECT_EQ(out.I16(kYResolutionAt), 300);
  EXPECT_EQ(out.U32(kMediaTypeAt), 5u);
  // 220 public bytes plus 788 private bytes make the merged record 1008 bytes long.
  EXPECT_EQ(out.U16(kSizeAt), 220u);
  EXPECT_EQ(out.U16(kDriverExtraAt), 788u);
}

struct PaperCase {
  const char* what;
  uint32_t fields;
  int code, width, length;
  std::u16string name;
  int expectedCode, expectedWidth, expectedLength;
  std::u16string expectedName;
  // The result bits the merge is expected to return, 0 unless the row says otherwise.
  uint32_t rejected = 0;
};

void PrintTo(const PaperCase& row, std::ostream* out) { *out << row.what; }

class SettingsPaperTest : public SettingsMergeTest, public ::testing::WithParamInterface<PaperCase> {};

TEST_P(SettingsPaperTest, ChoosesTheFirstUsableRequest) {
  const PaperCase& row = GetParam();
  Bytes in = RecordWithFields(row.fields);
  in.Set16(kPaperSizeAt, row.code).Set16(kPaperWidthAt, row.width).Set16(kPaperLengthAt, row.length).SetText(kFormNameAt, row.name);
  DWORD result = 0;
  const Bytes out = MergeFresh(in, &result);
  EXPECT_EQ(out.I16(kPaperSizeAt), row.expectedCode);
  EXPECT_EQ(out.I16(kPaperWidthAt), row.expectedWidth);
  EXPECT_EQ(out.I16(kPaperLengthAt), row.expectedLength);
  EXPECT_EQ(out.Text(kFormNameAt), row.expectedName);
  // Custom paper (code 256) without a name is the only row whose fields word lacks the form-name
  // bit.
  const uint32_t paperFields = row.expectedName.empty() && row.expectedCode == 256 ? kPaperBits & ~kFormNameBit : kPaperBits;
  EXPECT_EQ(out.U32(kFieldsAt) & kPaperBits, paperFields);
  if (row.expectedName.empty()) {
    // All 32 characters of the name field must be zero, so a stale name in the request such as
    // "Stale" leaves no trace.
    EXPECT_EQ(out.Slice(kFormNameAt, 64), std::vector<uint8_t>(64, 0));
  }
  EXPECT_EQ(result, row.rejected);
}

constexpr uint32_t kSizeBits = kPaperLengthBit | kPaperWidthBit;

// Rows follow the merge's order of tries: a listed code, then a custom 256 within 508..1059 wide
// and 254..2540 long, then an exact, case-sensitive form name, then a size rounded to a listed
// form, and entry 1 last. The odd form's 101550 x 50849 rounds to 1016 x 508, so 1015 x 508
// matches nothing and becomes custom. A size needs both bits, which is why width alone falls back
// to entry 1.
INSTANTIATE_TEST_SUITE_P(
    Requests, SettingsPaperTest,
    ::testing::Values(
        PaperCase{"one past the list: the form name", kPaperBits, 0x4000 + kListed, 600, 400, u"Roll Paper 80(mm)x50(mm)", 0x4002, 800, 500,
                  u"Roll Paper 80(mm)x50(mm)"},
        PaperCase{"one past the list, unknown name: the size", kPaperBits, 0x4000 + kListed, 600, 400, u"Nothing", 0x4000 + kUser60x40, 600,
                  400, u"User 60x40"},
        PaperCase{"one past the list, unknown name, too wide: entry 1", kPaperBits, 0x4000 + kListed, 1060, 400, u"Nothing", 0x4001, 1000,
                  1000, u"Roll Paper 100(mm)x100(mm)"},
        PaperCase{"last listed code: a user form", kPaperSizeBit, 0x4000 + kUser2x1, 0, 0, u"", 0x4000 + kUser2x1, 508, 254,
                  u"User 2in x 1in"},
        PaperCase{"a listed code wins over name and size", kPaperBits, 0x4000, 600, 400, u"User 60x40", 0x4000, 1000, 1500,
                  u"Roll Paper 100(mm)x150(mm)"},
        PaperCase{"code below the list", kPaperSizeBit, 0x3FFF, 600, 400, u"", 0x4001, 1000, 1000, u"Roll Paper 100(mm)x100(mm)"},
        PaperCase{"negative code", kPaperSizeBit | kSizeBits, -1, 600, 400, u"", 0x4000 + kUser60x40, 600, 400, u"User 60x40"},
        PaperCase{"custom 508 x 254 keeps its name", kPaperSizeBit | kFormNameBit, 256, 508, 254, u"My label", 256, 508, 254, u"My label"},
        PaperCase{"custom 508 x 254 without a name", kPaperSizeBit, 256, 508, 254, u"Stale", 256, 508, 254, u""},
        PaperCase{"custom at the model's maximum", kPaperSizeBit, 256, 1059, 2540, u"", 256, 1059, 2540, u""},
        PaperCase{"custom 507 wide goes on: unknown name, small size, entry 1", kPaperBits, 256, 507, 254, u"My label", 0x4001, 1000, 1000,
                  u"Roll Paper 100(mm)x100(mm)"},
        PaperCase{"custom 1060 wide goes on to the form name", kPaperSizeBit | kFormNameBit, 256, 1060, 254, u"User 60x40",
                  0x4000 + kUser60x40, 600, 400, u"User 60x40"},
        PaperCase{"custom 2541 long is past the maximum", kPaperSizeBit | kSizeBits, 256, 600, 2541, u"", 0x4001, 1000, 1000,
                  u"Roll Paper 100(mm)x100(mm)"},
        PaperCase{"custom 253 long is too short", kPaperSizeBit | kSizeBits, 256, 600, 253, u"", 0x4001, 1000, 1000,
                  u"Roll Paper 100(mm)x100(mm)"},
        PaperCase{"name matched exactly", kFormNameBit, 0, 0, 0, u"Roll Paper 100(mm)x150(mm)", 0x4000, 1000, 1500,
                  u"Roll Paper 100(mm)x150(mm)"},
        PaperCase{"name matched with case", kFormNameBit, 0, 0, 0, u"roll paper 100(mm)x150(mm)", 0x4001, 1000, 1000,
                  u"Roll Paper 100(mm)x100(mm)"},
        PaperCase{"a user form by name", kFormNameBit, 0, 0, 0, u"User 2in x 1in", 0x4000 + kUser2x1, 508, 254, u"User 2in x 1in"},
        PaperCase{"a form the list leaves out, by name", kFormNameBit, 0, 0, 0, u"Printer form", 0x4001, 1000, 1000,
                  u"Roll Paper 100(mm)x100(mm)"},
        PaperCase{"a size that rounds to a form", kSizeBits, 0, 1000, 1000, u"", 0x4001, 1000, 1000, u"Roll Paper 100(mm)x100(mm)"},
        PaperCase{"101550 x 50849 rounds to 1016 x 508", kSizeBits, 0, 1016, 508, u"", 0x4003, 1016, 508, u"Odd 101.55x50.849"},
        PaperCase{"1015 x 508 matches nothing: custom", kSizeBits, 0, 1015, 508, u"", 256, 1015, 508, u""},
        PaperCase{"an unlisted size drops the asked name", kSizeBits | kFormNameBit, 0, 700, 400, u"Nothing", 256, 700, 400, u"",
                  kFormNameBit},
        PaperCase{"only a width: entry 1", kPaperWidthBit, 0, 600, 400, u"", 0x4001, 1000, 1000, u"Roll Paper 100(mm)x100(mm)"}));

TEST_F(SettingsMergeTest, WithoutASecondFormThereIsNoPaperUnlessACustomOneIsAsked) {
  // A model whose only form is the first test form, so the list holds just one model form.
  Model oneForm = ModelMake({TestForms()[0]});
  // Alone on the machine: nothing to fall back on, so the paper is empty but the record whole.
  Bytes in = RecordWithFields(kAllFields);
  // A margin is asked for, to show that it is dropped once there is no paper.
  in.Set16(kPaperSizeAt, 0x4001).SetText(kFormNameAt, u"Gone").Set32(kMarginAt, 100);
  Bytes out;
  FilesRemove();
  // No server and one form leave no entry 1, so even the default paper is unavailable.
  MergeSettings(nullptr, oneForm.get(), reinterpret_cast<const DEVMODEW*>(in.data()), reinterpret_cast<DocumentSettings*>(out.data()));
  EXPECT_EQ(out.U32(kFieldsAt) & kCompleteFields, kCompleteFields);
  EXPECT_EQ(out.U16(kPaperSizeAt), 0u);
  EXPECT_EQ(out.U16(kPaperWidthAt), 0u);
  EXPECT_EQ(out.U16(kPaperLengthAt), 0u);
  EXPECT_EQ(out.Slice(kFormNameAt, 64), std::vector<uint8_t>(64, 0));
  // A zero paper leaves no room under the third-of-the-shorter-side limit, so the margin becomes
  // 0.
  EXPECT_EQ(out.U32(kMarginAt), 0u);

  // With the spooler's user forms listed behind it, entry 1 is the first of them.
  DWORD result = 1;
  // Now the list is that form followed by "User 60x40", so entry 1 is the user form.
  out = MergeFresh(RecordWithFields(0), &result, oneForm.get());
  EXPECT_EQ(out.U16(kPaperSizeAt), 0x4001u);
  EXPECT_EQ(out.Text(kFormNameAt), u"User 60x40");

  Bytes custom = RecordWithFields(kPaperSizeBit);
  custom.Set16(kPaperSizeAt, 256).Set16(kPaperWidthAt, 600).Set16(kPaperLengthAt, 300);
  // 600 x 300 lies inside 508..1059 by 254..2540, so the custom paper stands and nothing is
  // rejected.
  out = MergeFresh(custom, &result, oneForm.get());
  EXPECT_EQ(out.U16(kPaperSizeAt), 256u);
  EXPECT_EQ(out.I16(kPaperWidthAt), 600);
  EXPECT_EQ(result, 0u);
}

TEST_F(SettingsMergeTest, TheRenderDriverGetsThePaperAsChosenWithoutMargins) {
  SettingsPaper paper;
  DWORD result = 0;
  Bytes in = RecordWithFields(kPaperSizeBit);
  in.Set16(kPaperSizeAt, 0x4002);  // the form with margins
  FilesRemove();
  Merge(in, &result, nullptr, &paper);
  // SettingsPaper is in thousandths of a millimetre, so 80 x 50 mm gives 80000 x 50000, and the
  // imageable area is the whole sheet even though the list entry has margins.
  EXPECT_EQ(paper.size.cx, 80000);
  EXPECT_EQ(paper.size.cy, 50000);
  EXPECT_EQ(paper.imageableArea.left, 0);
  EXPECT_EQ(paper.imageableArea.top, 0);
  EXPECT_EQ(paper.imageableArea.right, 80000);
  EXPECT_EQ(paper.imageableArea.bottom, 50000);

  in.Set16(kPaperSizeAt, 256).Set16(kPaperWidthAt, 508).Set16(kPaperLengthAt, 254);
  FilesRemove();
  Merge(in, &result, nullptr, &paper);
  // The custom 508 x 254 tenths become 50800 x 25400 thousandths, a factor of 100.
  EXPECT_EQ(paper.size.cx, 50800);
  EXPECT_EQ(paper.imageableArea.bottom, 25400);
}

// --- Public fields ---------------------------------------------------------------------------

struct FieldCase {
  const char* what;
  uint32_t fields;
  size_t at;
  int32_t value;
  int32_t expected;
  uint32_t rejected;
  // Edits the model file before ModelMake; left empty, the default test model is used.
  std::function<void(ModelFile&)> model;
};

void PrintTo(const FieldCase& row, std::ostream* out) { *out << row.what; }

class SettingsFieldTest : public SettingsMergeTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(SettingsFieldTest, TakesAValidRequestElseTheDefault) {
  const FieldCase& row = GetParam();
  Model model = row.model ? ModelMake(TestForms(), row.model) : ModelMake();
  // dmMediaType is a 32-bit field, while every other field in these rows is 16-bit.
  const bool wide = row.at == kMediaTypeAt;
  Bytes in = RecordWithFields(row.fields);
  if (wide) in.Set32(row.at, row.value);
  else in.Set16(row.at, row.value);
  DWORD result = 0;
  const Bytes out = MergeFresh(in, &result, model.get());
  EXPECT_EQ(wide ? out.I32(row.at) : out.I16(row.at), row.expected);
  EXPECT_EQ(result, row.rejected);
  // Rejected or not, every row still yields a record with all complete fields set.
  EXPECT_EQ(out.U32(kFieldsAt) & kCompleteFields, kCompleteFields);
}

// Edits to the model file used by the rows: no scaling, a single copy, no quality levels, and the
// flags value under which colour 2 is refused.
const auto kNoScale = [](ModelFile& f) { f.Set16(kMaxScaleAt, 0); };
const auto kOneCopy = [](ModelFile& f) { f.Set16(kMaxCopiesAt, 1); };
const auto kNoQuality = [](ModelFile& f) { f.Set16(kMaxQualityAt, 0); };
const auto kMonochrome = [](ModelFile& f) { f.Set32(kFlagsAt, 0x81); };

// Orientation 1..2, scale 1..400, copies 1..999 and quality -1..-4 are kept, and anything else
// falls back to 1, 100, 1 and -4 with its bit in the result. Material outside 1..11 becomes 5
// without a rejection. An unasked field takes its default silently, and so does scale on a model
// without scaling, whereas the one-copy and no-levels models reject their request.
INSTANTIATE_TEST_SUITE_P(Fields, SettingsFieldTest,
                         ::testing::Values(FieldCase{"portrait", kOrientationBit, kOrientationAt, 1, 1, 0, nullptr},
                                           FieldCase{"landscape", kOrientationBit, kOrientationAt, 2, 2, 0, nullptr},
                                           FieldCase{"orientation 0", kOrientationBit, kOrientationAt, 0, 1, kOrientationBit, nullptr},
                                           FieldCase{"orientation 3", kOrientationBit, kOrientationAt, 3, 1, kOrientationBit, nullptr},
                                           FieldCase{"orientation not asked", 0, kOrientationAt, 2, 1, 0, nullptr},
                                           FieldCase{"scale at the maximum", kScaleBit, kScaleAt, 400, 400, 0, nullptr},
                                           FieldCase{"scale 1", kScaleBit, kScaleAt, 1, 1, 0, nullptr},
                                           FieldCase{"scale past the maximum", kScaleBit, kScaleAt, 401, 100, kScaleBit, nullptr},
                                           FieldCase{"scale 0", kScaleBit, kScaleAt, 0, 100, kScaleBit, nullptr},
                                           FieldCase{"scale negative", kScaleBit, kScaleAt, -5, 100, kScaleBit, nullptr},
                                           FieldCase{"scale not asked", 0, kScaleAt, 50, 100, 0, nullptr},
                                           FieldCase{"scale on a model without scaling", kScaleBit, kScaleAt, 50, 100, 0, kNoScale},
                                           FieldCase{"copies at the maximum", kCopiesBit, kCopiesAt, 999, 999, 0, nullptr},
                                           FieldCase{"copies past the maximum", kCopiesBit, kCopiesAt, 1000, 1, kCopiesBit, nullptr},
                                           FieldCase{"copies 0", kCopiesBit, kCopiesAt, 0, 1, kCopiesBit, nullptr},
                                           FieldCase{"copies negative", kCopiesBit, kCopiesAt, -2, 1, kCopiesBit, nullptr},
                                           FieldCase{"copies not asked", 0, kCopiesAt, 7, 1, 0, nullptr},
                                           FieldCase{"two copies on a one-copy model", kCopiesBit, kCopiesAt, 2, 1, kCopiesBit, kOneCopy},
                                           FieldCase{"resolution always 300", 0, kYResolutionAt, 600, 300, 0, nullptr},
                                           FieldCase{"quality high", kQualityBit, kPrintQualityAt, -4, -4, 0, nullptr},
                                           FieldCase{"quality draft", kQualityBit, kPrintQualityAt, -1, -1, 0, nullptr},
                                           FieldCase{"quality 0", kQualityBit, kPrintQualityAt, 0, -4, kQualityBit, nullptr},
                                           FieldCase{"quality -5", kQualityBit, kPrintQualityAt, -5, -4, kQualityBit, nullptr},
                                           FieldCase{"quality not asked", 0, kPrintQualityAt, -2, -4, 0, nullptr},
                                           FieldCase{"quality on a model without levels", kQualityBit, kPrintQualityAt, -2, -4, kQualityBit,
                                                     kNoQuality},
                                           FieldCase{"monochrome on colour", kColourBit, kColourAt, 1, 1, 0, nullptr},
                                           FieldCase{"colour on colour", kColourBit, kColourAt, 2, 2, 0, nullptr},
                                           FieldCase{"colour 3 on colour", kColourBit, kColourAt, 3, 2, kColourBit, nullptr},
                                           FieldCase{"colour not asked on colour", 0, kColourAt, 1, 2, 0, nullptr},
                                           FieldCase{"monochrome on monochrome", kColourBit, kColourAt, 1, 1, 0, kMonochrome},
                                           FieldCase{"colour on monochrome", kColourBit, kColourAt, 2, 1, kColourBit, kMonochrome},
                                           FieldCase{"colour not asked on monochrome", 0, kColourAt, 2, 1, 0, kMonochrome},
                                           FieldCase{"material 1", kMediaTypeBit, kMediaTypeAt, 1, 1, 0, nullptr},
                                           FieldCase{"material 11", kMediaTypeBit, kMediaTypeAt, 11, 11, 0, nullptr},
                                           FieldCase{"material 0", kMediaTypeBit, kMediaTypeAt, 0, 5, 0, nullptr},
                                           FieldCase{"material 12", kMediaTypeBit, kMediaTypeAt, 12, 5, 0, nullptr},
                                           FieldCase{"material not asked", 0, kMediaTypeAt, 7, 5, 0, nullptr}));

TEST_F(SettingsMergeTest, NamesEndInsideTheirFields) {
  Bytes in = RecordWithFields(kPaperSizeBit | kFormNameBit);
  in.Set16(kPaperSizeAt, 256).Set16(kPaperWidthAt, 600).Set16(kPaperLengthAt, 400);
  // 32 characters fill the whole field with no NUL left.
  const std::u16string full(32, u'N');
  in.SetText(kDmDeviceNameAt, full).SetText(kFormNameAt, full);
  DWORD result = 0;
  const Bytes out = MergeFresh(in, &result);
  EXPECT_EQ(out.Text(kDmDeviceNameAt), full.substr(0, 31));
  EXPECT_EQ(out.Text(kFormNameAt), full.substr(0, 31));
  // The merge keeps 31 characters and writes the NUL into the last u16 of each field.
  EXPECT_EQ(out.U16(kDmDeviceNameAt + 62), 0u);
  EXPECT_EQ(out.U16(kFormNameAt + 62), 0u);
}

// --- The driver's block ----------------------------------------------------------------------

struct ExtCase {
  size_t at;
  // 64 bits hold both -1 and large values, and Set32 stores the low 32 bits.
  int64_t value;
  int64_t expected;
};

void PrintTo(const ExtCase& row, std::ostream* out) { *out << "offset " << row.at << " value " << row.value; }

class SettingsExtTest : public SettingsMergeTest, public ::testing::WithParamInterface<ExtCase> {};

TEST_P(SettingsExtTest, KeepsAValueInRangeElseItsReplacement) {
  const ExtCase& row = GetParam();
  Bytes in = RecordWithFields(0);  // paper 1000 x 1000: margins up to 3333
  in.Set32(row.at, row.value);
  DWORD result = 1;
  const Bytes out = MergeFresh(in, &result);
  // Compared as u32, so negative expectations such as -100 match by bit pattern.
  EXPECT_EQ(out.U32(row.at), static_cast<uint32_t>(row.expected)) << "offset " << row.at << " value " << row.value;
  // Replacing a bad block value never sets a result bit.
  EXPECT_EQ(result, 0u);
}

// Ranges shown here: CutPos 0..2, CutPages 0..1000 (else 1), CutMode 0..2 (else 1), PageKinds
// 0..2, PageGap 0..10000, margins up to 3333, Unit, Mirror and Img180 0..1, ScaleMode 0, 2 or
// 50..100, colour balances -100..100, and CmsMode 0..2. Except for CutPages and CutMode, a
// replaced value is 0.
INSTANTIATE_TEST_SUITE_P(
    Fields, SettingsExtTest,
    ::testing::Values(ExtCase{kCutPosAt, 2, 2}, ExtCase{kCutPosAt, 3, 0}, ExtCase{kCutPosAt, -1, 0},  // negative counts as too large
                      ExtCase{kCutPagesAt, 0, 0}, ExtCase{kCutPagesAt, 1000, 1000}, ExtCase{kCutPagesAt, 1001, 1},
                      ExtCase{kCutModeAt, 2, 2}, ExtCase{kCutModeAt, 3, 1}, ExtCase{kPageKindsAt, 2, 2}, ExtCase{kPageKindsAt, 3, 0},
                      ExtCase{kPageGapAt, 10000, 10000}, ExtCase{kPageGapAt, 10001, 0}, ExtCase{kMarginAt, 3333, 3333},
                      ExtCase{kMarginAt, 3334, 0}, ExtCase{kMarginAt + 12, -1, 0}, ExtCase{kUnitAt, 1, 1}, ExtCase{kUnitAt, 2, 0},
                      ExtCase{kMirrorAt, 1, 1}, ExtCase{kMirrorAt, 2, 0}, ExtCase{kImg180At, 1, 1}, ExtCase{kImg180At, -1, 0},
                      ExtCase{kScaleModeAt, 0, 0}, ExtCase{kScaleModeAt, 2, 2}, ExtCase{kScaleModeAt, 50, 50},
                      ExtCase{kScaleModeAt, 100, 100}, ExtCase{kScaleModeAt, 1, 0}, ExtCase{kScaleModeAt, 3, 0},
                      ExtCase{kScaleModeAt, 49, 0}, ExtCase{kScaleModeAt, 101, 0}, ExtCase{kScaleModeAt, 150, 0},
                      ExtCase{kColourRAt, -100, -100}, ExtCase{kColourRAt, -101, 0}, ExtCase{kColourGAt, 100, 100},
                      ExtCase{kColourGAt, 101, 0}, ExtCase{kColourBAt, -101, 0}, ExtCase{kBrightAt, 101, 0}, ExtCase{kContrastAt, -101, 0},
                      ExtCase{kContrastAt, 55, 55}, ExtCase{kMonoAt, 1, 1}, ExtCase{kMonoAt, 2, 0}, ExtCase{kMonoAt, -3, -3},
                      ExtCase{kQualityIdxAt, 77, 77}, ExtCase{kCmsModeAt, 2, 2}, ExtCase{kCmsModeAt, 3, 0}));

TEST_F(SettingsMergeTest, MarginsTakeAtMostAThirdOfTheShorterSide) {
  Bytes in = RecordWithFields(kPaperSizeBit);
  in.Set16(kPaperSizeAt, 0x4002);  // 80 x 50 mm: 5000 / 3
  // The shorter side gives 5000 / 3 = 1666. The margins asked for are 1666, 1667, 0 and 1000.
  in.Set32(kMarginAt, 1666).Set32(kMarginAt + 4, 1667).Set32(kMarginAt + 8, 0).Set32(kMarginAt + 12, 1000);
  DWORD result = 0;
  const Bytes out = MergeFresh(in, &result);
  EXPECT_EQ(out.U32(kMarginAt), 1666u);
  // Only the margin over the limit is zeroed, and the others keep their values.
  EXPECT_EQ(out.U32(kMarginAt + 4), 0u);
  EXPECT_EQ(out.U32(kMarginAt + 12), 1000u);
}

TEST_F(SettingsMergeTest, AProfilePathWithoutANulEndsInsideItsField) {
  Bytes in = RecordWithFields(0);
  // 512 bytes of 'P' with no NUL anywhere in the field.
  std::memset(in.data() + kCmsProfileAt, 'P', 512);
  DWORD result = 0;
  const Bytes out = MergeFresh(in, &result);
  std::vector<uint8_t> expected(512, 'P');
  // The merge keeps 511 bytes and puts the NUL in the last byte of the field.
  expected[511] = 0;
  EXPECT_EQ(out.Slice(kCmsProfileAt, 512), expected);
}

// --- The private header and the colour adjustment ------------------------------------------

struct AdjustmentCase {
  const char* what;
  // Member 0 is the structure's size, since a size of 23 instead of 24 replaces the whole
  // structure.
  int member;  // index of the u16 member in the structure
  int value;
  int expected;
  bool repaired;
};

void PrintTo(const AdjustmentCase& row, std::ostream* out) { *out << row.what; }

class SettingsAdjustmentTest : public SettingsMergeTest, public ::testing::WithParamInterface<AdjustmentCase> {};

TEST_P(SettingsAdjustmentTest, RepairsEachMemberOutOfRange) {
  const AdjustmentCase& row = GetParam();
  Bytes in = RecordWithFields(0);
  in.Set16(kColourAdjAt + 2 * static_cast<size_t>(row.member), row.value);
  DWORD result = 0;
  const Bytes out = MergeFresh(in, &result);
  EXPECT_EQ(out.I16(kColourAdjAt + 2 * static_cast<size_t>(row.member)), static_cast<int16_t>(row.expected));
  // Any repaired member sets kColourAdjRepaired, and a value in range leaves the result at 0.
  EXPECT_EQ(result, row.repaired ? kColourAdjRepaired : 0u);
}

// Gammas run 1344..65000, and a repaired gamma becomes 10000. Illuminant runs 0..8 and black
// 0..4000, each repaired to 0. White runs 6000..10000 and is repaired to 10000. Contrast,
// brightness, colourfulness and tint run -100..100 and are repaired to 0. The flags member is
// never checked, and 65000 read back as int16 is -536.
INSTANTIATE_TEST_SUITE_P(
    Members, SettingsAdjustmentTest,
    ::testing::Values(AdjustmentCase{"red gamma 2000", 3, 2000, 2000, false}, AdjustmentCase{"red gamma 1343", 3, 1343, 10000, true},
                      AdjustmentCase{"green gamma 1344", 4, 1344, 1344, false},
                      AdjustmentCase{"blue gamma 65000", 5, 65000, static_cast<int16_t>(65000), false},
                      AdjustmentCase{"blue gamma 65001", 5, 65001, 10000, true}, AdjustmentCase{"flags unchecked", 1, 0xFFFF, -1, false},
                      AdjustmentCase{"illuminant 8", 2, 8, 8, false}, AdjustmentCase{"illuminant 9", 2, 9, 0, true},
                      AdjustmentCase{"reference black 4000", 6, 4000, 4000, false},
                      AdjustmentCase{"reference black 4001", 6, 4001, 0, true},
                      AdjustmentCase{"reference white 6000", 7, 6000, 6000, false},
                      AdjustmentCase{"reference white 5999", 7, 5999, 10000, true},
                      AdjustmentCase{"reference white 10001", 7, 10001, 10000, true}, AdjustmentCase{"contrast -100", 8, -100, -100, false},
                      AdjustmentCase{"contrast -101", 8, -101, 0, true}, AdjustmentCase{"brightness 101", 9, 101, 0, true},
                      AdjustmentCase{"colourfulness 100", 10, 100, 100, false}, AdjustmentCase{"red-green tint 101", 11, 101, 0, true}));

TEST_F(SettingsMergeTest, AWrongSizeReplacesTheWholeAdjustment) {
  Bytes in = RecordWithFields(0);
  // Size 23 replaces all 24 bytes with the defaults, including the valid gamma 2000 and the member
  // holding 50.
  in.Set16(kColourAdjAt, 23).Set16(kColourAdjAt + 6, 2000).Set16(kColourAdjAt + 16, 50);
  DWORD result = 0;
  const Bytes out = MergeFresh(in, &result);
  EXPECT_EQ(result, kColourAdjRepaired);
  EXPECT_EQ(out.Slice(kColourAdjAt, 24), RecordWithFields(0).Slice(kColourAdjAt, 24));
}

TEST_F(SettingsMergeTest, PrivateFlagsKeepThreeBitsAndFillTrueTypeOnARasterModel) {
  Bytes in = RecordWithFields(0);
  in.Set32(kPrivFlagsAt, 0xFFFFFFF6);
  DWORD result = 0;
  // Of 0xFFFFFFF6 only the low three bits 0x6 survive, and the raster model adds bit 0, giving
  // 0x7.
  EXPECT_EQ(MergeFresh(in, &result).U32(kPrivFlagsAt), 0x7u);

  // A pen plotter never gets quick poster mode.
  Model plotter = ModelMake(TestForms(), [](ModelFile& f) { f.Set32(kFlagsAt, 0x80); });
  ASSERT_NE(plotter, nullptr);
  in.Set32(kPrivFlagsAt, 0x6);
  // 0x6 comes back as 0x4: bit 1 is cleared and bit 0 is not added on this model.
  EXPECT_EQ(MergeFresh(in, &result, plotter.get()).U32(kPrivFlagsAt), 0x4u);
}

TEST_F(SettingsMergeTest, AForeignPrivateHeaderIsCarriedThroughAsReceived) {
  Bytes foreign = RecordWithFields(0);
  // A different signature marks the private header as not this driver's.
  std::memcpy(foreign.data() + kPrivSignatureAt, "MDEQ", 4);
  foreign.Set32(kPrivFlagsAt, 0xF0).Set16(kColourAdjAt + 6, 1343);
  Bytes oldVersion = RecordWithFields(0);
  oldVersion.Set32(kPrivVersionAt, 0x0FFF).Set32(kPrivFlagsAt, 0xF0).Set16(kColourAdjAt + 6, 1343);
  // For both records the 36 bytes from the signature and the 156 reserved bytes come through
  // unchanged, out-of-range flags and gamma 1343 included. No repair is reported for either.
  for (const Bytes& in : {foreign, oldVersion}) {
    DWORD result = 1;
    const Bytes out = MergeFresh(in, &result);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(out.Slice(kPrivSignatureAt, 36), in.Slice(kPrivSignatureAt, 36));
    EXPECT_EQ(out.Slice(kReservedAt, 156), in.Slice(kReservedAt, 156));
  }
}

// --- Records of any shape --------------------------------------------------------------------

TEST_F(SettingsMergeTest, ABarePublicRecordGetsTheModelsPrivateDefaults) {
  Bytes in = RecordWithFields(kOrientationBit | kCopiesBit);
  // Driver extra 0 means the request has no private part at all.
  in.Set16(kDriverExtraAt, 0).Set16(kOrientationAt, 2).Set16(kCopiesAt, 3);
  DWORD result = 1;
  const Bytes out = MergeFresh(in, &result);
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(out.I16(kOrientationAt), 2);
  EXPECT_EQ(out.I16(kCopiesAt), 3);
  EXPECT_EQ(out.U16(kSizeAt), 220u);
  EXPECT_EQ(out.U16(kDriverExtraAt), 788u);
  Bytes defaults = RecordWithFields(0);
  // The private defaults differ from RecordWithFields(0) only in CutPages 1, CutMode 1 and private
  // flags 1.
  defaults.Set32(kCutPagesAt, 1).Set32(kCutModeAt, 1).Set32(kPrivFlagsAt, 1);
  EXPECT_EQ(out.Slice(kExtAt, 788), defaults.Slice(kExtAt, 788));
}

TEST_F(SettingsMergeTest, AnOlderPublicSizeHasItsPrivatePartRightBehindIt) {
  // 188 public bytes, then this driver's 788: every private field sits 32 bytes earlier.
  const Bytes full = [] {
    Bytes record = RecordWithFields(kOrientationBit);
    record.Set16(kOrientationAt, 2).Set32(kCutModeAt, 2).Set32(kMirrorAt, 1).Set32(kPrivFlagsAt, 2);
    record.Set16(kColourAdjAt + 6, 2000);
    return record;
  }();
  // 188 public bytes followed directly by the 788-byte private part.
  Bytes in(976);
  std::memcpy(in.data(), full.data(), 188);
  std::memcpy(in.data() + 188, full.data() + 220, 788);
  // The older dmSize and spec version are what tell the merge where the private part starts.
  in.Set16(kSizeAt, 188).Set16(kSpecVersionAt, 0x0320);
  DWORD result = 1;
  const Bytes out = MergeFresh(in, &result);
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(out.I16(kOrientationAt), 2);
  EXPECT_EQ(out.U32(kCutModeAt), 2u);
  EXPECT_EQ(out.U32(kMirrorAt), 1u);
  // Private flags 2 come back as 3, because the raster model adds bit 0 as it does for a full-size
  // record.
  EXPECT_EQ(out.U32(kPrivFlagsAt), 3u);
  EXPECT_EQ(out.U16(kColourAdjAt + 6), 2000u);
  // Laid out anew, the record says so.
  EXPECT_EQ(out.U16(kSizeAt), 220u);
  EXPECT_EQ(out.U16(kDriverExtraAt), 788u);
  EXPECT_EQ(out.U16(kSpecVersionAt), 0x0401u);
}

TEST_F(SettingsMergeTest, ALargerPrivatePartIsReadOnlyAsFarAsTheRecordGoes) {
  Bytes in(220 + 1000);
  // 1008 bytes of a default record, with the remaining 212 bytes of the larger private part left
  // zero.
  std::memcpy(in.data(), RecordWithFields(kOrientationBit).data(), 1008);
  in.Set16(kDriverExtraAt, 1000).Set16(kOrientationAt, 2).Set32(kCutPosAt, 1);
  DWORD result = 1;
  const Bytes out = MergeFresh(in, &result);
  EXPECT_EQ(out.I16(kOrientationAt), 2);
  EXPECT_EQ(out.U32(kCutPosAt), 1u);
  EXPECT_EQ(out.U16(kDriverExtraAt), 788u);  // the merged record is 1008 bytes, whatever came in
  // Its header is not this driver's size: the colour adjustment is not taken over.
  EXPECT_EQ(result, 0u);
}

TEST_F(SettingsMergeTest, AHeaderOnlyRecordIsMergedFromTheDefaults) {
  Bytes in(72);
  // Size 60 plus extra 12 fits the 72-byte buffer, but no field can be read from it.
  in.Set16(kSizeAt, 60).Set16(kDriverExtraAt, 12);
  DWORD result = 1;
  const Bytes out = MergeFresh(in, &result);
  EXPECT_EQ(out.U32(kFieldsAt) & kCompleteFields, kCompleteFields);
  EXPECT_EQ(out.U16(kPaperSizeAt), 0x4001u);
  // A private default (CutMode 1) proves the private part also came from the defaults.
  EXPECT_EQ(out.U32(kCutModeAt), 1u);
}

TEST_F(SettingsMergeTest, MissingArgumentsDoNothing) {
  Bytes in = RecordWithFields(kAllFields);
  Bytes out;
  std::memset(out.data(), 0xCD, out.size());
  const Bytes before = out;
  auto* record = reinterpret_cast<DocumentSettings*>(out.data());
  const auto* request = reinterpret_cast<const DEVMODEW*>(in.data());
  // A null request, a null record and a null model each return 0 and write nothing, and no
  // settings file is created.
  EXPECT_EQ(MergeSettings(server_, model_.get(), nullptr, record), 0u);
  EXPECT_EQ(MergeSettings(server_, model_.get(), request, nullptr), 0u);
  EXPECT_EQ(MergeSettings(server_, nullptr, request, record), 0u);
  EXPECT_EQ(out.vector(), before.vector());
  EXPECT_FALSE(std::filesystem::exists(HostPath("c:\\temp\\kelocfgv1.g")));
}

// --- The settings files ----------------------------------------------------------------------

// A job record that asks for everything: landscape, 5 copies, quality -2, scale 80, the
// 80 x 50 form, colour, no cutting.
Bytes JobRecord() {
  // kAllFields asks for every field, so each value set below is taken as the request.
  Bytes record = RecordWithFields(kAllFields);
  record.Set16(kOrientationAt, 2).Set16(kCopiesAt, 5).Set16(kPrintQualityAt, -2).Set16(kScaleAt, 80).Set16(kColourAt, 2);
  record.Set16(kPaperSizeAt, 0x4002).Set16(kPaperWidthAt, 800).Set16(kPaperLengthAt, 500);
  record.SetText(kFormNameAt, u"Roll Paper 80(mm)x50(mm)").Set32(kCutModeAt, 0).Set32(kMediaTypeAt, 5);
  return record;
}

TEST_F(SettingsMergeTest, TheFirstMergeCreatesBothFilesAndKeepsTheRecordsValues) {
  const Bytes job = JobRecord();
  DWORD result = 1;
  const Bytes out = MergeFresh(job, &result);
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(out.I16(kOrientationAt), 2);
  EXPECT_EQ(out.I16(kScaleAt), 80);
  EXPECT_EQ(out.I16(kPrintQualityAt), -2);
  EXPECT_EQ(out.U16(kPaperSizeAt), 0x4002u);
  EXPECT_EQ(out.U32(kCutModeAt), 0u);
  // The first file is the job's block byte for byte.
  EXPECT_EQ(FileRead("c:\\temp\\kelocfgv1.g"), job.Slice(kExtAt, kExtSize));
  Bytes second(66);
  // The same layout as the files test: 1, then orientation, scale, code, length, width, copies and
  // quality.
  second.Set16(0, 1).Set16(2, 2).Set16(4, 80).Set16(6, 0x4002).Set16(8, 500).Set16(10, 800).Set16(12, 5).Set16(14, -2);
  EXPECT_EQ(FileRead("c:\\temp\\kelocfgv2.g"), second.vector());
}

TEST_F(SettingsMergeTest, TheFilesOverrideTheJobExceptCopies) {
  // The pages last confirmed portrait, scale 100, draft, the first form, a cut at job end.
  Bytes confirmed = RecordWithFields(kAllFields);
  confirmed.Set16(kOrientationAt, 1).Set16(kScaleAt, 100).Set16(kPrintQualityAt, -1).Set16(kCopiesAt, 9);
  confirmed.Set16(kPaperSizeAt, 0x4000).Set16(kPaperWidthAt, 1000).Set16(kPaperLengthAt, 1500).Set32(kCutModeAt, 2);
  // Written straight through SaveSettingsFiles, and Merge keeps the files instead of removing them
  // as MergeFresh does.
  ASSERT_EQ(SaveSettingsFiles(reinterpret_cast<DocumentSettings*>(confirmed.data())), 0);

  DWORD result = 1;
  const Bytes out = Merge(JobRecord(), &result);
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(out.I16(kOrientationAt), 1);
  EXPECT_EQ(out.I16(kScaleAt), 100);
  EXPECT_EQ(out.I16(kPrintQualityAt), -1);
  EXPECT_EQ(out.U16(kPaperSizeAt), 0x4000u);
  EXPECT_EQ(out.Text(kFormNameAt), u"Roll Paper 100(mm)x150(mm)");
  EXPECT_EQ(out.U32(kCutModeAt), 2u);
  // Copies stay the job's 5 rather than the files' 9.
  EXPECT_EQ(out.I16(kCopiesAt), 5);

  // A later confirmation reaches the next merge.
  confirmed.Set16(kOrientationAt, 2).Set32(kCutModeAt, 1);
  ASSERT_EQ(SaveSettingsFiles(reinterpret_cast<DocumentSettings*>(confirmed.data())), 0);
  const Bytes next = Merge(JobRecord(), &result);
  EXPECT_EQ(next.I16(kOrientationAt), 2);
  EXPECT_EQ(next.U32(kCutModeAt), 1u);
}

TEST_F(SettingsMergeTest, OnlyTheFirstFileRejectsOrientationScaleAndQuality) {
  std::vector<uint8_t> ext(kExtSize, 0);
  // CutMode lies at offset 8 of the block, and no second file is written.
  ext[8] = 2;  // CutMode
  FileWrite("c:\\temp\\kelocfgv1.g", ext);
  DWORD result = 0;
  const Bytes out = Merge(JobRecord(), &result);
  // Without a second file these three fields load as 0, which is out of range for each, so they
  // fall back to their defaults and are reported.
  EXPECT_EQ(result, kOrientationBit | kScaleBit | kQualityBit);
  EXPECT_EQ(out.I16(kOrientationAt), 1);
  EXPECT_EQ(out.I16(kScaleAt), 100);
  EXPECT_EQ(out.I16(kPrintQualityAt), -4);
  EXPECT_EQ(out.I16(kCopiesAt), 5);
  // Paper code 0 is no code: the job's form name still chooses the paper.
  EXPECT_EQ(out.U16(kPaperSizeAt), 0x4002u);
  EXPECT_EQ(out.U32(kCutModeAt), 2u);
}

TEST_F(SettingsMergeTest, AShortFirstFileGivesZerosBehindItsEnd) {
  std::vector<uint8_t> head(100, 0);
  // Offsets into the block: cutPages at 4, ScaleMode at 48 and ColorR at 52, while byte 99 is byte
  // 15 of the profile path, which starts at 84.
  head[4] = 7;      // cutPages
  head[48] = 50;    // ScaleMode
  head[52] = 20;    // ColorR
  head[99] = 0x7F;  // inside CmsProfile
  FileWrite("c:\\temp\\kelocfgv1.g", head);
  Bytes job = JobRecord();
  // Both lie past byte 100, so the zeros behind the file's end replace the job's values.
  job.Set32(kCmsModeAt, 2).Set32(kContrastAt, 30);
  std::memset(job.data() + kCmsProfileAt, 'p', 100);
  DWORD result = 0;
  const Bytes out = Merge(job, &result);
  EXPECT_EQ(out.U32(kCutPagesAt), 7u);
  EXPECT_EQ(out.U32(kScaleModeAt), 50u);
  EXPECT_EQ(out.I32(kColourRAt), 20);
  EXPECT_EQ(out.I32(kContrastAt), 0);
  EXPECT_EQ(out.U32(kCmsModeAt), 0u);
  EXPECT_EQ(out.data()[kCmsProfileAt + 15], 0x7F);
  // Only the first 16 profile bytes come from the file, and the other 496 of 512 are zero,
  // replacing the job's 'p' bytes.
  EXPECT_EQ(out.Slice(kCmsProfileAt + 16, 496), std::vector<uint8_t>(496, 0));
}

}  // namespace
