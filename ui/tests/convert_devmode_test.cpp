// DrvConvertDevMode: copies between record versions, the 3.51 record and the driver's
// defaults, with the sizes each mode needs.
#include <gtest/gtest.h>

#include <cstring>

#include "keloui_fixture.h"

namespace kelo::testing {
namespace {

// Each test gets the shipped model installed and an output record filled with 0xEE, so any byte
// the driver writes shows.
class ConvertDevModeTest : public KelouiTest {
 protected:
  void SetUp() override {
    KelouiTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(Install());
    convert_ = Export<PFN_DrvConvertDevMode>("DrvConvertDevMode");
    ASSERT_NE(convert_, nullptr);
    std::memset(&output_, 0xEE, sizeof output_);
  }

  // `size` goes in as the caller's buffer size and comes back holding the size the driver asks
  // for.
  BOOL Convert(DWORD mode, LONG* size, DEVMODEW* in = nullptr, const char16_t* printer = kPrinterName) {
    return convert_(const_cast<LPWSTR>(printer), in, &output_.dmPublic, size, mode);
  }

  // Checks every byte of the DocumentSettings, not just its public part.
  bool OutputUntouched() const {
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&output_);
    for (size_t i = 0; i < sizeof output_; ++i) {
      if (bytes[i] != 0xEE) return false;
    }
    return true;
  }

  PFN_DrvConvertDevMode convert_ = nullptr;
  DocumentSettings output_;
};

TEST_F(ConvertDevModeTest, DriverDefaultsNeedAWholeRecord) {
  // One byte short of the 1008-byte record, which is 220 public bytes plus 788 private ones.
  LONG size = 1007;
  SetLastError(0);
  EXPECT_FALSE(Convert(CDM_DRIVER_DEFAULT, &size));
  // The failure still reports the size needed.
  EXPECT_EQ(size, 1008);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_TRUE(OutputUntouched());

  size = 1008;
  SetLastError(0);
  // Even with enough size, a null output fails as a buffer too small.
  EXPECT_FALSE(convert_(const_cast<LPWSTR>(kPrinterName), nullptr, nullptr, &size, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(ConvertDevModeTest, DriverDefaultsAreTheModelsWithoutTheSettingsFiles) {
  // Settings files asking for another paper are not applied.
  DocumentSettings saved = JobRecord(DM_PAPERSIZE, 0x4003, 800, 500, u"");
  std::filesystem::create_directories(HostPath("c:\\temp"));
  SettingsFilesClear();
  DocumentSettings merged{};
  DOCUMENTPROPERTYHEADER header{sizeof header, 0,      printer_, const_cast<LPWSTR>(kPrinterName), &saved.dmPublic, &merged.dmPublic,
                                sizeof merged, DM_COPY};
  // The merge writes the settings files, as the assert below confirms.
  ASSERT_EQ(Export<PFN_DrvDocumentPropertySheets>("DrvDocumentPropertySheets")(nullptr, reinterpret_cast<LPARAM>(&header)), 1);
  ASSERT_TRUE(std::filesystem::exists(HostPath("c:\\temp\\kelocfgv2.g")));

  LONG size = 2000;
  // A buffer larger than needed is accepted, and size comes back cut to 1008.
  ASSERT_TRUE(Convert(CDM_DRIVER_DEFAULT, &size));
  EXPECT_EQ(size, 1008);
  const DEVMODEW& dm = output_.dmPublic;
  EXPECT_EQ(Text(dm.dmDeviceName, 32), u"RZ-T300");
  EXPECT_EQ(dm.dmSpecVersion, 0x0401);
  EXPECT_EQ(dm.dmDriverVersion, 0x0500);
  EXPECT_EQ(dm.dmSize, 220);
  EXPECT_EQ(dm.dmDriverExtra, 788);
  EXPECT_EQ(dm.dmFields, 0x02013D1Fu);
  // The model's first paper is used, not the 0x4003 from the settings files.
  EXPECT_EQ(dm.dmPaperSize, 0x4001);
  EXPECT_EQ(dm.dmPaperWidth, 1000);
  EXPECT_EQ(dm.dmPaperLength, 1000);
  EXPECT_EQ(Text(dm.dmFormName, 32), u"Roll Paper 100(mm)x100(mm)");
  EXPECT_EQ(dm.dmMediaType, 5u);
  EXPECT_EQ(output_.ext.cutPages, 1u);
  EXPECT_EQ(output_.PrivSignature, 0x5045444Du);
  EXPECT_EQ(output_.reserved[0], 0);
}

TEST_F(ConvertDevModeTest, DriverDefaultsOfAnUnknownOrModellessPrinterAreInvalidData) {
  LONG size = 1008;
  SetLastError(0);
  // An unknown printer name gives invalid data and leaves the size untouched.
  EXPECT_FALSE(Convert(CDM_DRIVER_DEFAULT, &size, nullptr, u"No Such Printer"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  EXPECT_EQ(size, 1008);

  // A printer whose data file is gone fails the same way.
  std::filesystem::remove(HostPath(std::string(kDriverFolder) + "\\rzt300.dat"));
  SetLastError(0);
  EXPECT_FALSE(Convert(CDM_DRIVER_DEFAULT, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
}

TEST_F(ConvertDevModeTest, ConversionTo351NeedsItsOwnSize) {
  DocumentSettings in = JobRecord(DM_ORIENTATION, 0, 0, 0, u"");
  in.dmPublic.dmOrientation = 2;
  in.ext.CutMode = 2;
  // The 3.51 record is 188 public bytes plus the same 788 private ones, 976 in all; 975 is one
  // short.
  LONG size = 975;
  SetLastError(0);
  EXPECT_FALSE(Convert(CDM_CONVERT351, &size, &in.dmPublic));
  EXPECT_EQ(size, 976);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_TRUE(OutputUntouched());

  ASSERT_TRUE(Convert(CDM_CONVERT351, &size, &in.dmPublic));
  EXPECT_EQ(size, 976);
  const DEVMODEW& dm = output_.dmPublic;
  EXPECT_EQ(dm.dmSize, 188);
  EXPECT_EQ(dm.dmSpecVersion, 0x0320);
  EXPECT_EQ(dm.dmDriverVersion, 0x0350);
  EXPECT_EQ(dm.dmDriverExtra, 788);
  EXPECT_EQ(dm.dmOrientation, 2);
  // The private part follows the 188-byte public part: CutMode is its third u32.
  DWORD cutMode = 0;
  // The private part starts right after the 188 bytes; the offset 8 skips its first two u32
  // values.
  std::memcpy(&cutMode, reinterpret_cast<const BYTE*>(&output_) + 188 + 8, sizeof cutMode);
  EXPECT_EQ(cutMode, 2u);
}

TEST_F(ConvertDevModeTest, ConversionNeedsTheOutputsOwnSize) {
  DocumentSettings in = JobRecord(DM_ORIENTATION, 0, 0, 0, u"");
  in.dmPublic.dmOrientation = 2;
  // For CDM_CONVERT the size needed comes from the output's own header: 220 + 788 = 1008.
  output_.dmPublic.dmSize = 220;
  output_.dmPublic.dmDriverExtra = 788;
  LONG size = 1007;
  SetLastError(0);
  EXPECT_FALSE(Convert(CDM_CONVERT, &size, &in.dmPublic));
  // A size that disagrees with the output's header is an invalid parameter, not a short buffer.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  size = 1008;
  ASSERT_TRUE(Convert(CDM_CONVERT, &size, &in.dmPublic));
  EXPECT_EQ(size, 1008);
  EXPECT_EQ(output_.dmPublic.dmOrientation, 2);

  SetLastError(0);
  // A null output fails the same way in this mode.
  EXPECT_FALSE(convert_(const_cast<LPWSTR>(kPrinterName), &in.dmPublic, nullptr, &size, CDM_CONVERT));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(ConvertDevModeTest, NoSizeOrAnUnknownMode) {
  SetLastError(0);
  // A null size is refused before any mode is looked at.
  EXPECT_FALSE(Convert(CDM_DRIVER_DEFAULT, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  LONG size = 1008;
  SetLastError(1234);
  // An unknown mode fails without touching the last error (1234 survives) or the output.
  EXPECT_FALSE(Convert(8, &size));
  EXPECT_EQ(GetLastError(), 1234u);
  EXPECT_TRUE(OutputUntouched());
}

}  // namespace
}  // namespace kelo::testing
