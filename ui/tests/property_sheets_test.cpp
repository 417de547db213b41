// The property sheets: keloui sets each sheet up with merged settings and a DlgSheetData
// block, hands every call to the extension, and frees the block at the end. Sheets run
// through the common property-sheet service on a window thread, with the scripted user at
// the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "context/printer_context.h"
#include "sheet_fixture.h"
#include "test_extension.h"

namespace kelo::testing {
namespace {

// Each test installs the driver and finds both sheet functions. It also takes from the test
// extension the record of the last sheet that extension set up, which the tests then read through
// sheet_.
class PropertySheetsTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(Install());
    ASSERT_NO_FATAL_FAILURE(SheetFunctionsFind());
    auto lastSheet = reinterpret_cast<TestExtensionSheetProc>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("keloext.dll"), "TestExtensionLastSheet")));
    ASSERT_NE(lastSheet, nullptr);
    sheet_ = lastSheet();
    SettingsFilesClear();
  }

  void TearDown() override {
    // The window thread is joined before compstui.dll is marked present again. That undoes the
    // test that hides the library.
    ui_.reset();
    KeloPlatformSetSystemLibraryPresent("compstui.dll", TRUE);
    SheetTest::TearDown();
  }

  // The calls the extension received, in order.
  std::vector<std::string> ExtensionCalls() const { return CapturedAfter("keloext: "); }

  // Points at the test extension's record, read after a sheet opens. Its seen flag stays false
  // when no sheet was set up.
  const TestExtensionSheet* sheet_ = nullptr;
};

TEST_F(PropertySheetsTest, ACancelledDocumentSheetLeavesTheMergedSettingsInTheOutput) {
  DocumentSettings job = JobRecord(DM_PAPERSIZE | DM_ORIENTATION | DM_COPIES, 0x4003, 0, 0, u"");
  job.dmPublic.dmOrientation = 2;
  job.dmPublic.dmCopies = 5;
  DocumentSettings output;
  // Filling the output with 0xEE shows which bytes keloui writes.
  std::memset(&output, 0xEE, sizeof output);
  DOCUMENTPROPERTYHEADER header{sizeof header, 0,
                                printer_,      const_cast<LPWSTR>(kPrinterName),
                                &job.dmPublic, &output.dmPublic,
                                sizeof output, DM_IN_BUFFER | DM_OUT_BUFFER | DM_IN_PROMPT};
  HWND sheet = SheetOpen(reinterpret_cast<PFNPROPSHEETUI>(documentSheets_), &header);
  ASSERT_NE(sheet, nullptr);

  // The extension's record shows the block keloui built: the printer handle, the model's twelve
  // built-in forms, the maximum paper width and length, and the caller's input and output records.
  ASSERT_TRUE(sheet_->seen);
  EXPECT_TRUE(sheet_->extensionPartZero);
  EXPECT_EQ(sheet_->hPrinter, printer_);
  EXPECT_EQ(sheet_->builtinFormCount, 12);
  EXPECT_EQ(sheet_->maxWidth, 105918);
  EXPECT_EQ(sheet_->maxLength, 254000);
  EXPECT_EQ(sheet_->pdmIn, &job.dmPublic);
  EXPECT_EQ(sheet_->pdmOut, &output.dmPublic);
  EXPECT_EQ(sheet_->dmOutput, &output);
  EXPECT_TRUE(sheet_->hostContextSet);
  EXPECT_EQ(sheet_->printerName, kPrinterName);
  EXPECT_EQ(sheet_->output.dmPublic.dmPaperSize, 0x4003);  // merged before any page showed

  user_.Press(sheet, SheetButton::kCancel);
  EXPECT_EQ(ui_->Wait(), CPSUI_CANCEL);
  EXPECT_EQ(result_, static_cast<DWORD>(CPSUI_CANCEL));
  // The extension received exactly these three calls, in this order.
  EXPECT_EQ(ExtensionCalls(), (std::vector<std::string>{"KeloGetPrnExt 0", "KeloGetPrnExt 1", "KeloGetPrnExt 2"}));

  const DEVMODEW& dm = output.dmPublic;
  // dmSize 220 plus dmDriverExtra 788 makes a 1008-byte record. Width 800 and length 500 are
  // tenths of a millimetre for the 80 × 50 mm form chosen by paper size 0x4003.
  EXPECT_EQ(dm.dmSize, 220);
  EXPECT_EQ(dm.dmDriverExtra, 788);
  EXPECT_EQ(dm.dmPaperSize, 0x4003);
  EXPECT_EQ(dm.dmPaperWidth, 800);
  EXPECT_EQ(dm.dmPaperLength, 500);
  EXPECT_EQ(Text(dm.dmFormName, 32), u"Roll Paper 80(mm)x50(mm)");
  EXPECT_EQ(dm.dmOrientation, 2);
  EXPECT_EQ(dm.dmCopies, 5);
  EXPECT_EQ(dm.dmMediaType, 5u);
}

TEST_F(PropertySheetsTest, ADocumentSheetWithoutAWholeOutputEditsItsOwnRecord) {
  DocumentSettings output;
  std::memset(&output, 0xEE, sizeof output);
  // 1007 bytes is one short of the 1008-byte record, so the caller's output is not used and the
  // extension sees null pdmIn and pdmOut.
  DOCUMENTPROPERTYHEADER header{
      sizeof header, 0, printer_, const_cast<LPWSTR>(kPrinterName), nullptr, &output.dmPublic, 1007, DM_OUT_BUFFER | DM_IN_PROMPT};
  HWND sheet = SheetOpen(reinterpret_cast<PFNPROPSHEETUI>(documentSheets_), &header);
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(sheet_->seen);
  EXPECT_EQ(sheet_->pdmIn, nullptr);
  EXPECT_EQ(sheet_->pdmOut, nullptr);
  // The extension edits the block's Scratch record instead, which is filled with the printer's
  // merged defaults.
  EXPECT_EQ(sheet_->dmOutput, &sheet_->block->Scratch);
  EXPECT_EQ(sheet_->output.dmPublic.dmPaperSize, 0x4001);  // the printer's defaults, merged
  user_.Press(sheet, SheetButton::kOk);
  EXPECT_EQ(ui_->Wait(), CPSUI_OK);
  // OK leaves the caller's output untouched, with its first byte still 0xEE.
  EXPECT_EQ(reinterpret_cast<const BYTE*>(&output)[0], 0xEE);
}

TEST_F(PropertySheetsTest, PrinterPropertiesRunsThePrinterSheet) {
  auto properties = Export<PFN_PrinterProperties>("PrinterProperties");
  ASSERT_NE(properties, nullptr);
  // PrinterProperties runs the printer sheet once for OK and once for Cancel, and returns TRUE or
  // FALSE to match.
  for (SheetButton button : {SheetButton::kOk, SheetButton::kCancel}) {
    ui_ = std::make_unique<WindowThread>([&] { return static_cast<INT_PTR>(properties(nullptr, printer_)); });
    HWND sheet = user_.WaitForWindow(kSheetTitle);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet_->seen);
    EXPECT_EQ(sheet_->printerName, kPrinterName);
    // The input is the host context's settings and the output is the block's Scratch record, so
    // the sheet edits a copy of the printer's defaults.
    EXPECT_EQ(sheet_->pdmIn, &sheet_->block->HostContext->settings.dmPublic);
    EXPECT_EQ(sheet_->pdmOut, &sheet_->block->Scratch.dmPublic);
    EXPECT_EQ(sheet_->dmOutput, &sheet_->block->Scratch);
    EXPECT_EQ(sheet_->output.dmPublic.dmPaperSize, 0x4001);
    EXPECT_EQ(sheet_->output.dmPublic.dmSize, 220);
    user_.Press(sheet, button);
    EXPECT_EQ(ui_->Wait(), button == SheetButton::kOk ? TRUE : FALSE);
  }
  // Each run gives the extension three KeloGetPrn calls, six over both runs.
  EXPECT_EQ(ExtensionCalls(),
            (std::vector<std::string>{"KeloGetPrn 0", "KeloGetPrn 1", "KeloGetPrn 2", "KeloGetPrn 0", "KeloGetPrn 1", "KeloGetPrn 2"}));
}

TEST_F(PropertySheetsTest, PrinterPropertiesWithoutTheSheetServiceIsFalse) {
  // With compstui.dll hidden, PrinterProperties fails before the extension is reached.
  ASSERT_TRUE(KeloPlatformSetSystemLibraryPresent("compstui.dll", FALSE));
  EXPECT_FALSE(Export<PFN_PrinterProperties>("PrinterProperties")(nullptr, printer_));
  EXPECT_TRUE(ExtensionCalls().empty());
}

// Sheet calls made directly, as the sheet service makes them after a set-up that failed.
TEST_F(PropertySheetsTest, CallsAfterAFailedSetUpReachNothing) {
  // Removing the model file makes the set-up fail, so no later reason has a block to use.
  std::filesystem::remove(HostPath(std::string(kDriverFolder) + "\\rzt300.dat"));
  DocumentSettings output{};
  DOCUMENTPROPERTYHEADER document{sizeof document, 0, printer_, const_cast<LPWSTR>(kPrinterName), nullptr, &output.dmPublic, sizeof output,
                                  DM_OUT_BUFFER};
  DEVICEPROPERTYHEADER device{sizeof device, 0, printer_, const_cast<LPWSTR>(kPrinterName)};
  struct Sheet {
    PFNPROPSHEETUI function;
    void* header;
  };
  const Sheet sheets[] = {{reinterpret_cast<PFNPROPSHEETUI>(documentSheets_), &document},
                          {reinterpret_cast<PFNPROPSHEETUI>(deviceSheets_), &device}};
  for (const Sheet& sheet : sheets) {
    PROPSHEETUI_INFO info{sizeof info,
                          PROPSHEETUI_INFO_VERSION,
                          PSUIINFO_UNICODE,
                          PROPSHEETUI_REASON_INIT,
                          nullptr,
                          nullptr,
                          reinterpret_cast<LPARAM>(sheet.header),
                          0,
                          0};
    for (WORD reason :
         {PROPSHEETUI_REASON_INIT, PROPSHEETUI_REASON_GET_INFO_HEADER, PROPSHEETUI_REASON_SET_RESULT, PROPSHEETUI_REASON_DESTROY}) {
      info.Reason = reason;
      SetLastError(0);
      // Each reason returns -1 with ERROR_INVALID_DATA and leaves UserData at 0, so nothing is
      // handed on for a later DESTROY.
      EXPECT_EQ(sheet.function(&info, 0), -1) << reason;
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA)) << reason;
      EXPECT_EQ(info.UserData, 0u);
    }
    info.lParamInit = 0;  // no header at all
    SetLastError(0);
    EXPECT_EQ(sheet.function(&info, 0), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  }
  SetLastError(0);
  // A null info pointer is refused in the same way.
  EXPECT_EQ(deviceSheets_(nullptr, 0), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  EXPECT_TRUE(ExtensionCalls().empty());
  // The extension was never called and never set up a sheet.
  EXPECT_FALSE(sheet_->seen);
}

}  // namespace
}  // namespace kelo::testing
