// DrvDocumentPropertySheets without sheet information: the record's size, and merged
// settings in the caller's output when its mode asks for them and its output holds them.
#include <gtest/gtest.h>

#include <cstring>

#include "keloui_fixture.h"

namespace kelo::testing {
namespace {

// Each test gets the shipped model installed, a 0xEE-filled output and no settings files.
class DocumentSettingsTest : public KelouiTest {
 protected:
  void SetUp() override {
    KelouiTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(Install());
    sheets_ = Export<PFN_DrvDocumentPropertySheets>("DrvDocumentPropertySheets");
    ASSERT_NE(sheets_, nullptr);
    std::memset(output_, 0xEE, sizeof output_);
    SettingsFilesClear();
  }

  // header_ stays a member so tests can read the cbOut the driver writes back; withOutput false
  // passes a null output while keeping the size.
  LONG Call(DWORD mode, DEVMODEW* in = nullptr, DWORD outputSize = 1008, bool withOutput = true) {
    header_ = {
        sizeof header_, 0,   printer_, const_cast<LPWSTR>(kPrinterName), in, withOutput ? reinterpret_cast<DEVMODEW*>(output_) : nullptr,
        outputSize,     mode};
    return sheets_(nullptr, reinterpret_cast<LPARAM>(&header_));
  }

  bool OutputUntouched() const {
    for (BYTE byte : output_) {
      if (byte != 0xEE) return false;
    }
    return true;
  }

  const DocumentSettings& Output() const { return *reinterpret_cast<const DocumentSettings*>(output_); }

  PFN_DrvDocumentPropertySheets sheets_ = nullptr;
  DOCUMENTPROPERTYHEADER header_{};
  alignas(8) BYTE output_[1100];  // room past the record, to see nothing more is written
};

TEST_F(DocumentSettingsTest, ModeZeroOrNoOutputAnswersTheRecordsSize) {
  // Mode 0 answers the record's size, 1008, both as the return and in cbOut.
  EXPECT_EQ(Call(0, nullptr, 0), 1008);
  EXPECT_EQ(header_.cbOut, 1008u);
  EXPECT_EQ(Call(DM_COPY, nullptr, 0, false), 1008);
  EXPECT_EQ(header_.cbOut, 1008u);
  EXPECT_TRUE(OutputUntouched());
  // A null header is refused with -1.
  EXPECT_EQ(sheets_(nullptr, 0), -1);
}

TEST_F(DocumentSettingsTest, ModesThatAskForNothingOrForbidWriteNothing) {
  // DM_NOPERMISSION cancels the copy or update, and DM_PROMPT or DM_MODIFY alone ask for no
  // output; each still answers 1.
  for (DWORD mode : {DWORD{DM_COPY | DM_NOPERMISSION}, DWORD{DM_UPDATE | DM_NOPERMISSION}, DWORD{DM_PROMPT}, DWORD{DM_MODIFY}}) {
    EXPECT_EQ(Call(mode), 1) << mode;
    EXPECT_TRUE(OutputUntouched()) << mode;
  }
}

TEST_F(DocumentSettingsTest, AnOutputShorterThanARecordIsRefused) {
  // One byte short of the record: refused, nothing written.
  EXPECT_EQ(Call(DM_COPY, nullptr, 1007), -1);
  EXPECT_TRUE(OutputUntouched());
}

TEST_F(DocumentSettingsTest, TheOutputHoldsTheMergedSettings) {
  DocumentSettings job = JobRecord(DM_PAPERSIZE | DM_ORIENTATION | DM_COPIES, 0x4003, 0, 0, u"");
  job.dmPublic.dmOrientation = 2;
  job.dmPublic.dmCopies = 5;
  ASSERT_EQ(Call(DM_COPY | DM_MODIFY, &job.dmPublic), 1);
  const DEVMODEW& dm = Output().dmPublic;
  EXPECT_EQ(dm.dmSize, 220);
  EXPECT_EQ(dm.dmDriverExtra, 788);
  // From the paper code alone, the merge fills the model's sizes and form name for 0x4003.
  EXPECT_EQ(dm.dmPaperSize, 0x4003);
  EXPECT_EQ(dm.dmPaperWidth, 800);
  EXPECT_EQ(dm.dmPaperLength, 500);
  EXPECT_EQ(Text(dm.dmFormName, 32), u"Roll Paper 80(mm)x50(mm)");
  EXPECT_EQ(dm.dmOrientation, 2);
  EXPECT_EQ(dm.dmCopies, 5);
  EXPECT_EQ(dm.dmYResolution, 300);
  // The byte just past the record is untouched, so exactly 1008 bytes were written.
  EXPECT_EQ(output_[1008], 0xEE);

  // Without an input record the printer's defaults are merged.
  std::memset(output_, 0xEE, sizeof output_);
  SettingsFilesClear();
  // DM_UPDATE without an input record gives the defaults: paper 0x4001, orientation 1.
  ASSERT_EQ(Call(DM_UPDATE), 1);
  EXPECT_EQ(Output().dmPublic.dmPaperSize, 0x4001);
  EXPECT_EQ(Text(Output().dmPublic.dmDeviceName, 32), u"RZ-T300");
  EXPECT_EQ(Output().dmPublic.dmOrientation, 1);
  EXPECT_EQ(output_[1008], 0xEE);
}

TEST_F(DocumentSettingsTest, APrinterWithoutItsModelGetsNoSettings) {
  std::filesystem::remove(HostPath(std::string(kDriverFolder) + "\\rzt300.dat"));
  // Without its data file the merge fails with -1 and the output stays as it was.
  EXPECT_EQ(Call(DM_COPY), -1);
  EXPECT_TRUE(OutputUntouched());
}

}  // namespace
}  // namespace kelo::testing
