// DrvDeviceCapabilities: every capability of the driver answered from the shipped model
// (forms from its source file: 12 of them, the first 100 × 150 mm), the forms usable on it,
// and -1 for anything else.
#include <gtest/gtest.h>

#include <vector>

#include "keloui_fixture.h"

namespace kelo::testing {
namespace {

// Each test starts from the shipped model installed, with DrvDeviceCapabilities fetched; a failed
// install stops the test in SetUp.
class CapabilitiesTest : public KelouiTest {
 protected:
  void SetUp() override {
    KelouiTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(Install());
    capabilities_ = Export<PFN_DrvDeviceCapabilities>("DrvDeviceCapabilities");
    ASSERT_NE(capabilities_, nullptr);
  }

  // Passes no device name; a null output asks only for the count or number.
  DWORD Ask(WORD capability, void* output = nullptr, DEVMODEW* settings = nullptr) const {
    return capabilities_(printer_, nullptr, capability, output, settings);
  }

  PFN_DrvDeviceCapabilities capabilities_ = nullptr;
};

// The number of forms in the shipped model, which every paper list returns unless user forms are
// added.
constexpr DWORD kModelForms = 12;

TEST_F(CapabilitiesTest, NumbersOfTheModelAndTheRecord) {
  struct Case {
    WORD capability;
    DWORD answer;
  };
  // The extent answers pack the length in the high word and the width in the low word, in tenths
  // of a millimetre; 36 and 0 stand for capabilities the driver does not know.
  const Case cases[] = {
      {DC_FIELDS, 0x02013D1F},  // the defaults' fields: the model offers scale, copies and quality
      {DC_MINEXTENT, 0x00640064},
      {DC_MAXEXTENT, (2540u << 16) | 1059u},  // 105.918 mm × 254 mm, rounded to tenths
      {DC_DUPLEX, 0},
      {DC_SIZE, 220},
      {DC_EXTRA, 788},
      {DC_VERSION, 0x0401},
      {DC_DRIVER, 0x0500},
      {DC_TRUETYPE, 0},
      {DC_ORIENTATION, 90},
      {DC_COPIES, 999},
      {DC_COLLATE, 0},
      {DC_STAPLE, 0},
      {DC_COLORDEVICE, 1},
      {DC_BINADJUST, GDI_ERROR},
      {DC_MANUFACTURER, GDI_ERROR},
      {DC_PRINTRATE, GDI_ERROR},
      {36, GDI_ERROR},
      {0, GDI_ERROR},
  };
  // The capability is printed on failure, so one bad case names itself.
  for (const Case& c : cases) EXPECT_EQ(Ask(c.capability), c.answer) << "capability " << c.capability;
}

TEST_F(CapabilitiesTest, FixedListsAreWrittenOnlyIntoABuffer) {
  WORD bin = 0;
  EXPECT_EQ(Ask(DC_BINS), 1u);
  // The count is the same with and without a buffer.
  EXPECT_EQ(Ask(DC_BINS, &bin), 1u);
  EXPECT_EQ(bin, 1);

  WCHAR binName[24];
  // Prefilled with '#', so Text only returns the name when the driver ended it with a NUL inside
  // 24 units.
  std::fill(std::begin(binName), std::end(binName), u'#');
  EXPECT_EQ(Ask(DC_BINNAMES, binName), 1u);
  EXPECT_EQ(Text(binName, 24), u"Roll Paper Feeder");

  LONG resolution[2] = {};
  EXPECT_EQ(Ask(DC_ENUMRESOLUTIONS, resolution), 1u);
  EXPECT_EQ(resolution[0], 300);
  EXPECT_EQ(resolution[1], 300);

  // Nonzero units make any write visible: the count is 0 and the first unit is cleared.
  WCHAR dependencies[4] = {u'x', u'y', 0, 0};
  EXPECT_EQ(Ask(DC_FILEDEPENDENCIES, dependencies), 0u);
  EXPECT_EQ(dependencies[0], 0);

  WCHAR personality[32];
  EXPECT_EQ(Ask(DC_PERSONALITY, personality), 1u);
  EXPECT_EQ(Text(personality, 32), u"Kelo-V1");

  DWORD nup = 0;
  EXPECT_EQ(Ask(DC_NUP, &nup), 1u);
  EXPECT_EQ(nup, 1u);

  WCHAR mediaNames[4][64];
  // Each name has a 64-unit slot.
  EXPECT_EQ(Ask(DC_MEDIATYPENAMES), 4u);
  EXPECT_EQ(Ask(DC_MEDIATYPENAMES, mediaNames), 4u);
  const char16_t* expectedNames[] = {u"STANDARD", u"TRANSPARENCY", u"GLOSSY", u"MATT"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Text(mediaNames[i], 64), expectedNames[i]);

  DWORD mediaTypes[4] = {};
  EXPECT_EQ(Ask(DC_MEDIATYPES, mediaTypes), 4u);
  EXPECT_EQ(std::vector<DWORD>(mediaTypes, mediaTypes + 4), (std::vector<DWORD>{1, 2, 3, 4}));
}

TEST_F(CapabilitiesTest, PaperCodesCountTheSameWithAndWithoutABuffer) {
  ASSERT_NO_FATAL_FAILURE(UserFormAdd(u"Shipping 101.999x50.001", 101999, 50001));
  // Together with the usable form, the count below is 13, not 14.
  ASSERT_NO_FATAL_FAILURE(UserFormAdd(u"Too wide", 106000, 50000));  // past the model's width: not usable
  EXPECT_EQ(Ask(DC_PAPERS), kModelForms + 1);
  std::vector<WORD> codes(kModelForms + 1);
  EXPECT_EQ(Ask(DC_PAPERS, codes.data()), kModelForms + 1);
  // Codes run from 0x4000 in model order, with the usable user form last at 0x400C.
  for (DWORD i = 0; i < codes.size(); ++i) EXPECT_EQ(codes[i], 0x4000 + i);
}

TEST_F(CapabilitiesTest, PaperSizesAreTruncatedWhereTheMergeRounds) {
  ASSERT_NO_FATAL_FAILURE(UserFormAdd(u"Shipping 101.999x50.001", 101999, 50001));
  std::vector<POINT> sizes(kModelForms + 1);
  ASSERT_EQ(Ask(DC_PAPERSIZE, sizes.data()), kModelForms + 1);
  EXPECT_EQ(sizes[0].x, 1000);  // Roll Paper 100(mm)x150(mm)
  EXPECT_EQ(sizes[0].y, 1500);
  EXPECT_EQ(sizes[5].x, 1016);  // Label 4(in)x6(in): 101600 × 152400
  EXPECT_EQ(sizes[5].y, 1524);
  // 101999 × 50001 thousandths of a millimetre truncate to 1019 × 500 tenths.
  EXPECT_EQ(sizes[12].x, 1019);
  EXPECT_EQ(sizes[12].y, 500);

  // The merge of a record naming the same form rounds it.
  auto sheets = Export<PFN_DrvDocumentPropertySheets>("DrvDocumentPropertySheets");
  // The job names the user form's code with zero sizes, so the merge has to fill them.
  DocumentSettings job = JobRecord(DM_PAPERSIZE, 0x4000 + 12, 0, 0, u"");
  DocumentSettings merged{};
  DOCUMENTPROPERTYHEADER header{sizeof header, 0,      printer_, const_cast<LPWSTR>(kPrinterName), &job.dmPublic, &merged.dmPublic,
                                sizeof merged, DM_COPY};
  SettingsFilesClear();
  // DM_COPY without sheet information answers 1 once the output holds the merged record.
  ASSERT_EQ(sheets(nullptr, reinterpret_cast<LPARAM>(&header)), 1);
  EXPECT_EQ(merged.dmPublic.dmPaperSize, 0x4000 + 12);
  // Here 101999 rounds up to 1020, one more than the capability answer above.
  EXPECT_EQ(merged.dmPublic.dmPaperWidth, 1020);
  EXPECT_EQ(merged.dmPublic.dmPaperLength, 500);
}

TEST_F(CapabilitiesTest, PaperNamesAndMediaReadyNameEveryForm) {
  // Both capabilities must give the same list of the model's names.
  for (WORD capability : {WORD{DC_PAPERNAMES}, WORD{DC_MEDIAREADY}}) {
    SCOPED_TRACE(capability);
    std::vector<WCHAR> names(64 * kModelForms, u'#');
    ASSERT_EQ(Ask(capability, names.data()), kModelForms);
    EXPECT_EQ(Text(&names[0], 64), u"Roll Paper 100(mm)x150(mm)");
    EXPECT_EQ(Text(&names[64 * 11], 64), u"Label 2(in)x1(in)");
    // The last unit of the last slot is a NUL, so no name runs past its 64 units.
    EXPECT_EQ(names[64 * 11 + 63], 0);
  }
}

TEST_F(CapabilitiesTest, ThePassedSettingsAreMergedFirst) {
  DocumentSettings job = JobRecord(DM_ORIENTATION, 0, 0, 0, u"");
  SettingsFilesClear();
  // The passed record is merged before the fields are answered, so the answer is not the defaults'
  // 0x02013D1F.
  const DWORD fields = Ask(DC_FIELDS, nullptr, &job.dmPublic);
  // A merged record always carries orientation, paper with its form name, scale, copies,
  // resolution, quality, colour and material; nothing asked for duplex, as the defaults do.
  EXPECT_EQ(fields, 0x02012D1Fu);
}

TEST_F(CapabilitiesTest, APrinterWhoseModelCannotBeLoadedAnswersMinusOne) {
  // Without its data file the model cannot load, so even capabilities that need no buffer fail.
  std::filesystem::remove(HostPath(std::string(kDriverFolder) + "\\rzt300.dat"));
  EXPECT_EQ(Ask(DC_FIELDS), GDI_ERROR);
  EXPECT_EQ(Ask(DC_PAPERS), GDI_ERROR);
}

}  // namespace
}  // namespace kelo::testing
