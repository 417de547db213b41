// The device record: created for a printer of the driver from its model, its printer data
// values and the application's settings; what it reports to the engine; its checks, its
// reset and its end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model/model_cache.h"
#include "model/model_record.h"
#include "model/printer_value.h"
#include "model_file_builder.h"
#include "pdev.h"
#include "render_fixture.h"
#include "settings/default_settings.h"

namespace {

using kelo::testing::RenderPrinterTest;

// Each test starts with a fresh model cache and an installed printer from the base fixture, so
// records loaded by one test never leak into the next.
class PdevTest : public RenderPrinterTest {
 protected:
  // The cache is created after the base setup and freed before the base teardown, so it always
  // lives inside the machine's lifetime.
  void SetUp() override {
    RenderPrinterTest::SetUp();
    ModelCacheCreate();
  }
  void TearDown() override {
    ModelCacheFree();
    RenderPrinterTest::TearDown();
  }

  // Enables a record the way the engine does, with every buffer; patterns are checked cleared.
  PDEV* Enable(const DEVMODEW* settings = nullptr, std::u16string device = kPrinterName) {
    // Every pattern slot starts non-null, so the check below can see whether the driver cleared
    // each one.
    HSURF patterns[HS_DDI_MAX];
    for (auto& pattern : patterns) pattern = reinterpret_cast<HSURF>(&gdi_);
    // Both engine buffers are filled with 0xA5 first, so a field the driver never writes shows up
    // as a wrong value rather than a lucky zero.
    std::memset(&gdi_, 0xA5, sizeof gdi_);
    std::memset(&dev_, 0xA5, sizeof dev_);
    DHPDEV dhpdev = DrvEnablePDEV(const_cast<DEVMODEW*>(settings), nullptr, HS_DDI_MAX, patterns, sizeof gdi_,
                                  reinterpret_cast<ULONG*>(&gdi_), sizeof dev_, &dev_, nullptr, device.data(), printer_);
    // The patterns are checked only on success; a failed enable may leave them as they were.
    if (dhpdev != nullptr) {
      for (HSURF pattern : patterns) EXPECT_EQ(pattern, nullptr);
    }
    // The returned handle is the record itself, so tests read and change its fields directly.
    return reinterpret_cast<PDEV*>(dhpdev);
  }

  // An application's full settings record for the shipped model.
  DocumentSettings ApplicationSettings() {
    const auto bytes = ShippedDataFile();
    ModelRecord* model = ModelRecordLoadBytes(bytes.data(), bytes.size());
    DocumentSettings settings;
    // The device name "Application" is written into the settings, which lets a test tell these
    // settings apart from the ones the driver builds itself.
    DefaultSettingsForModel(model, u"Application", &settings, nullptr);
    // The model is freed here; only the copied settings record leaves this helper.
    ModelRecordFree(model);
    return settings;
  }

  // Filled by the latest Enable call and read by the test that made it.
  GDIINFO gdi_;
  DEVINFO dev_;
};

TEST_F(PdevTest, ShippedModelOnItsDefaultPaperIsReportedToTheEngine) {
  PrinterInstall(ShippedDataFile());
  PDEV* pdev = Enable();
  ASSERT_NE(pdev, nullptr) << GetLastError();

  // The two signatures sit at the record's two ends; a later test damages them to show that every
  // entry point checks them.
  EXPECT_EQ(pdev->beginSignature, 0x746F6C50u);
  EXPECT_EQ(pdev->endSignature, 0x56454450u);
  EXPECT_EQ(pdev->size, sizeof(PDEV));
  EXPECT_EQ(pdev->printer, printer_);
  // The model is stored in the same allocation, straight after the record, so freeing the record
  // also frees the model.
  EXPECT_EQ(reinterpret_cast<BYTE*>(pdev->model), reinterpret_cast<BYTE*>(pdev) + sizeof(PDEV));  // the copy behind the record
  EXPECT_EQ(std::u16string(pdev->settings.dmPublic.dmDeviceName), u"RZ-T300 Label");
  EXPECT_EQ(pdev->resolution, 300u);
  EXPECT_EQ(pdev->propertyFlags, 7u);
  // The default paper, "Roll Paper 100(mm)x100(mm)", with no margins.
  EXPECT_EQ(pdev->currentForm.size.cx, 100000);
  EXPECT_EQ(pdev->currentForm.size.cy, 100000);
  EXPECT_EQ(std::u16string(pdev->installedPaper.name), u"Roll Paper 100(mm)x100(mm)");

  // 100 mm at 300 dpi: (300 × 1000 + 127) / 254 = 1181 pixels, a surface of 1184.
  EXPECT_EQ(gdi_.ulVersion, 0x500u);
  EXPECT_EQ(gdi_.ulTechnology, static_cast<ULONG>(DT_RASPRINTER));
  EXPECT_EQ(gdi_.ulHorzSize, 100u);
  EXPECT_EQ(gdi_.ulVertSize, 100u);
  EXPECT_EQ(gdi_.ulHorzRes, 1184u);
  EXPECT_EQ(gdi_.ulVertRes, 1184u);
  EXPECT_EQ(pdev->surfaceWidth, 1184);
  EXPECT_EQ(pdev->surfaceHeight, 1184);
  EXPECT_EQ(gdi_.cBitsPixel, 24u);
  EXPECT_EQ(gdi_.cPlanes, 1u);
  EXPECT_EQ(gdi_.ulNumColors, 0u);  // a raster model has no pens
  EXPECT_EQ(gdi_.flRaster, 0u);
  EXPECT_EQ(gdi_.ulLogPixelsX, 300u);
  EXPECT_EQ(gdi_.ulLogPixelsY, 300u);
  EXPECT_EQ(gdi_.flTextCaps, 0u);
  EXPECT_EQ(gdi_.ulAspectX, 300u);
  EXPECT_EQ(gdi_.ulAspectY, 300u);
  EXPECT_EQ(gdi_.ulAspectXY, 425u);  // 424² = 179776 < 2 × 300² = 180000 <= 425²
  EXPECT_EQ(gdi_.xStyleStep, 1);
  EXPECT_EQ(gdi_.yStyleStep, 1);
  EXPECT_EQ(gdi_.denStyleStep, 12);
  EXPECT_EQ(gdi_.ptlPhysOffset.x, 0);
  EXPECT_EQ(gdi_.ptlPhysOffset.y, 0);
  // The physical size keeps the unrounded 1181 pixels; only the surface is rounded up to a
  // multiple of 4.
  EXPECT_EQ(gdi_.szlPhysSize.cx, 1181);
  EXPECT_EQ(gdi_.szlPhysSize.cy, 1181);
  EXPECT_EQ(gdi_.ulNumPalReg, 0u);
  const auto file = ShippedDataFile();
  // The colour info comes unchanged from the shipped data file, at offset 104.
  EXPECT_EQ(std::memcmp(&gdi_.ciDevice, file.data() + 104, sizeof(COLORINFO)), 0);
  EXPECT_EQ(gdi_.ulDevicePelsDPI, 300u);
  EXPECT_EQ(gdi_.ulPrimaryOrder, static_cast<ULONG>(PRIMARY_ORDER_CBA));
  EXPECT_EQ(gdi_.ulHTPatternSize, 5u);
  EXPECT_EQ(gdi_.ulHTOutputFormat, static_cast<ULONG>(HT_FORMAT_4BPP));
  EXPECT_EQ(gdi_.flHTFlags, static_cast<ULONG>(HT_FLAG_HAS_BLACK_DYE));
  EXPECT_EQ(gdi_.ulVRefresh, 0u);
  EXPECT_EQ(gdi_.pHTPatA, nullptr);
  EXPECT_EQ(gdi_.ulPhysicalPixelGamma, 0u);

  // A colour raster model without Bézier or winding-fill bits.
  EXPECT_EQ(dev_.flGraphicsCaps, static_cast<FLONG>(GCAPS_ALTERNATEFILL | GCAPS_HORIZSTRIKE | GCAPS_VERTSTRIKE | GCAPS_VECTORFONT |
                                                    GCAPS_HALFTONE | GCAPS_OPAQUERECT));
  EXPECT_EQ(dev_.iDitherFormat, static_cast<ULONG>(BMF_24BPP));
  EXPECT_EQ(dev_.cxDither, 0);
  EXPECT_EQ(dev_.cyDither, 0);
  EXPECT_EQ(dev_.cFonts, 0u);
  EXPECT_EQ(dev_.lfDefaultFont.lfHeight, 0);
  EXPECT_EQ(dev_.flGraphicsCaps2, 0u);
  ASSERT_NE(dev_.hpalDefault, nullptr);
  // The default palette handed to the engine is the record's own, so disabling the record disposes
  // of it.
  EXPECT_EQ(dev_.hpalDefault, pdev->palette);
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
}

TEST_F(PdevTest, ApplicationSettingsShapeTheSurface) {
  PrinterInstall(ShippedDataFile());
  DocumentSettings settings = ApplicationSettings();
  settings.dmPublic.dmPaperSize = 0x4000;  // "Roll Paper 100(mm)x150(mm)"
  settings.dmPublic.dmOrientation = DMORIENT_LANDSCAPE;
  settings.dmPublic.dmScale = 50;
  // Left and right margins of 500 hundredths of a millimetre, 5 mm each, which take 10000 µm from
  // the surface's width.
  settings.ext.Margin[2] = 500;
  settings.ext.Margin[3] = 500;
  PDEV* pdev = Enable(&settings.dmPublic);
  ASSERT_NE(pdev, nullptr) << GetLastError();
  EXPECT_EQ(std::u16string(pdev->settings.dmPublic.dmDeviceName), u"Application");
  EXPECT_EQ(pdev->settings.dmPublic.dmScale, 50);
  // Landscape: the page is as wide as the label is long, 150000 µm, less 10000 µm of margins:
  // (300 × 1400 + 127) / 254 = 1654, a surface of 1656 by 1184.
  EXPECT_EQ(pdev->geometry.printableWidth, 150000);
  EXPECT_EQ(pdev->geometry.printableLength, 100000);
  EXPECT_EQ(gdi_.ulHorzRes, 1656u);
  EXPECT_EQ(gdi_.ulVertRes, 1184u);
  EXPECT_GT(pdev->surfaceWidth, pdev->surfaceHeight);
  // At 50 %: 140000 / 500 mm and 100000 / 500 mm; 150 logical and device pixels per inch.
  EXPECT_EQ(gdi_.ulHorzSize, 280u);
  EXPECT_EQ(gdi_.ulVertSize, 200u);
  EXPECT_EQ(gdi_.ulLogPixelsX, 150u);
  EXPECT_EQ(gdi_.ulLogPixelsY, 150u);
  EXPECT_EQ(gdi_.ulDevicePelsDPI, 150u);
  // The paper turned: (300 × 1500 + 127) / 254 = 1772 wide, 1181 long.
  EXPECT_EQ(gdi_.szlPhysSize.cx, 1772);
  EXPECT_EQ(gdi_.szlPhysSize.cy, 1181);
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
}

TEST_F(PdevTest, PrinterDataValuesOverrideTheModel) {
  PrinterInstall(ShippedDataFile());
  COLORINFO colours;
  std::memset(&colours, 0x3C, sizeof colours);
  // A 0x3C fill cannot match the model's own colour info, so the comparison below shows that the
  // printer value replaced it.
  PrinterValueSet(u"ColorInfo", REG_BINARY, &colours, sizeof colours);
  const DWORD pels = 200, pattern = 7, properties = 0xFA;
  PrinterValueSet(u"DevPelsDPI", REG_BINARY, &pels, sizeof pels);
  PrinterValueSet(u"HTPatternSize", REG_BINARY, &pattern, sizeof pattern);
  PrinterValueSet(u"PtrPropData", REG_BINARY, &properties, sizeof properties);
  // A roll 80 mm wide: the 100 mm form is cut to it, on paper as long as the device goes.
  InstalledPaper roll{};
  roll.width = 80000;
  // A length of zero, left by the zeroed initialiser, stands for a roll with no fixed length.
  PrinterValueSet(u"InstalledForm", REG_BINARY, &roll, sizeof roll);

  PDEV* pdev = Enable();
  ASSERT_NE(pdev, nullptr) << GetLastError();
  EXPECT_EQ(std::memcmp(&gdi_.ciDevice, &colours, sizeof colours), 0);
  EXPECT_EQ(gdi_.ulDevicePelsDPI, 200u);
  EXPECT_EQ(gdi_.ulHTPatternSize, 7u);
  EXPECT_EQ(pdev->propertyFlags, 2u);  // the low three bits of 0xFA
  EXPECT_EQ(pdev->installedPaper.length, 0);
  // (300 × 800 + 127) / 254 = 945, a surface of 948; the paper is 254 mm long: 3000 pixels.
  EXPECT_EQ(gdi_.ulHorzRes, 948u);
  // The surface's height still follows the 100 mm form, while the physical length below follows
  // the endless roll.
  EXPECT_EQ(gdi_.ulVertRes, 1184u);
  EXPECT_EQ(gdi_.szlPhysSize.cx, 945);
  EXPECT_EQ(gdi_.szlPhysSize.cy, 3000);
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
}

TEST_F(PdevTest, ValuesOfTheWrongSizeOrTypeAreIgnored) {
  PrinterInstall(ShippedDataFile());
  // An 8-byte value where a 4-byte one is read, so the model's property flags stay at 7.
  const ULONGLONG wide = 0;
  PrinterValueSet(u"PtrPropData", REG_BINARY, &wide, sizeof wide);
  const DWORD pels = 200;
  // The right size but REG_DWORD rather than REG_BINARY, so the model's 300 dpi stays.
  PrinterValueSet(u"DevPelsDPI", REG_DWORD, &pels, sizeof pels);
  PDEV* pdev = Enable();
  ASSERT_NE(pdev, nullptr);
  EXPECT_EQ(pdev->propertyFlags, 7u);
  EXPECT_EQ(gdi_.ulDevicePelsDPI, 300u);
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
}

TEST_F(PdevTest, EnableFailsWithoutAUsableModel) {
  auto plotter = ShippedDataFile();
  plotter[68] = 0;  // flags: no raster device
  PrinterInstall(plotter);
  SetLastError(0);
  EXPECT_EQ(Enable(), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));

  // With the data file gone and the cache emptied, the next enable has to read the file and fails
  // with file-not-found.
  std::filesystem::remove(HostPath(std::string(kelo::testing::kDriverFolder) + "\\rzt300.dat"));
  ModelCacheFree();  // forget the record loaded above
  ModelCacheCreate();
  SetLastError(0);
  EXPECT_EQ(Enable(), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  SetLastError(0);
  // With no printer handle and no buffers, enabling fails and sets some error.
  EXPECT_EQ(DrvEnablePDEV(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
}

TEST_F(PdevTest, EnableWithoutEngineBuffersStillSizesTheSurface) {
  PrinterInstall(ShippedDataFile());
  // No device name, pattern array or engine buffers: the record is still built and sized, but no
  // palette is made.
  DHPDEV dhpdev = DrvEnablePDEV(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr, printer_);
  ASSERT_NE(dhpdev, nullptr);
  PDEV* pdev = reinterpret_cast<PDEV*>(dhpdev);
  EXPECT_EQ(pdev->surfaceWidth, 1184);
  EXPECT_EQ(pdev->palette, nullptr);
  // Without a device name the settings carry the model's own.
  EXPECT_EQ(std::u16string(pdev->settings.dmPublic.dmDeviceName), u"RZ-T300");
  DrvDisablePDEV(dhpdev);
}

TEST_F(PdevTest, ResetIsAllowedForTheSameDeviceAndDriverVersionOnly) {
  PrinterInstall(ShippedDataFile());
  PDEV* first = Enable();
  PDEV* second = Enable();
  // A record for a different device name, which reset has to refuse.
  PDEV* other = Enable(nullptr, u"Other Label");
  ASSERT_TRUE(first && second && other);
  EXPECT_TRUE(DrvResetPDEV(reinterpret_cast<DHPDEV>(first), reinterpret_cast<DHPDEV>(second)));
  SetLastError(0);
  // A different device name fails the reset with an invalid-parameter error.
  EXPECT_FALSE(DrvResetPDEV(reinterpret_cast<DHPDEV>(first), reinterpret_cast<DHPDEV>(other)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A changed driver version in the new record is refused in the same way.
  second->settings.dmPublic.dmDriverVersion = 0x0401;
  SetLastError(0);
  EXPECT_FALSE(DrvResetPDEV(reinterpret_cast<DHPDEV>(first), reinterpret_cast<DHPDEV>(second)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A null new record is refused too; the error code is not checked here.
  EXPECT_FALSE(DrvResetPDEV(reinterpret_cast<DHPDEV>(first), nullptr));
  for (PDEV* pdev : {first, second, other}) DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
}

TEST_F(PdevTest, CallsOnADamagedRecordFailAsAnInvalidHandle) {
  PrinterInstall(ShippedDataFile());
  PDEV* pdev = Enable();
  ASSERT_NE(pdev, nullptr);
  SURFOBJ so{};
  so.dhpdev = reinterpret_cast<DHPDEV>(pdev);
  // Starting a document stores the surface object in the record, which the next check relies on.
  EXPECT_TRUE(DrvStartDoc(&so, nullptr, 1));
  EXPECT_EQ(pdev->surfaceObject, &so);  // the latest surface object is remembered
  // A valid record, but no page surface behind the object: the page is refused unread.
  SetLastError(0);
  EXPECT_FALSE(DrvSendPage(&so));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  EXPECT_TRUE(DrvEndDoc(&so, 0));

  // Each entry point has to refuse a bad surface, and the checks run the same way whether the
  // object is null, empty or points at a damaged record.
  const auto expectInvalid = [](SURFOBJ* surface) {
    SetLastError(0);
    EXPECT_FALSE(DrvStartDoc(surface, nullptr, 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    SetLastError(0);
    EXPECT_FALSE(DrvSendPage(surface));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(DrvStartPage(surface));
    EXPECT_FALSE(DrvEndDoc(surface, 0));
    EXPECT_EQ(DrvEscape(surface, QUERYESCSUPPORT, 0, nullptr, 0, nullptr), 0u);
  };
  expectInvalid(nullptr);
  SURFOBJ empty{};
  expectInvalid(&empty);
  // Changing any one of the three guard fields by one makes the whole record invalid; each field
  // is put back before the next is tried.
  for (DWORD* field : {&pdev->beginSignature, &pdev->size, &pdev->endSignature}) {
    const DWORD kept = *field;
    *field += 1;
    expectInvalid(&so);
    *field = kept;
  }
  // With the fields restored the record works again, so the damage left nothing behind.
  EXPECT_TRUE(DrvStartDoc(&so, nullptr, 1));
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
}

TEST_F(PdevTest, DeviceMarginsThatLeaveNoPageGetNoSurface) {
  // 60 mm of device margin on either side of a 100 mm label.
  kelo::testing::ModelFile model;
  // With 60 mm of device margin on each side, 120 mm in all, a 100 mm label leaves a printable
  // width of 100000 - 120000 = -20000 µm.
  model.Set32(kelo::testing::kMarginLeftAt, 60000);
  model.Set32(kelo::testing::kMarginRightAt, 60000);
  model.Forms({{"Label 100x150", 100000, 150000}, {"Label 100x100", 100000, 100000}});
  PrinterInstall(model.Bytes());
  PDEV* pdev = Enable();
  ASSERT_NE(pdev, nullptr) << GetLastError();
  EXPECT_EQ(pdev->geometry.printableX, 60000);
  EXPECT_EQ(pdev->geometry.printableWidth, -20000);
  // A negative width gives a surface of zero or fewer pixels, and the engine is told zero rather
  // than a negative or wrapped value.
  EXPECT_LE(pdev->surfaceWidth, 0);
  EXPECT_EQ(gdi_.ulHorzRes, 0u);
  EXPECT_EQ(gdi_.ulHorzSize, 0u);
  SetLastError(0);
  // Enabling the surface is refused when there is no page area, even though the record itself was
  // built.
  EXPECT_EQ(DrvEnableSurface(reinterpret_cast<DHPDEV>(pdev)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
}

}  // namespace
