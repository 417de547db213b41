// The apply protocol through real sheets: keloui runs keloext's pages in the common
// property-sheet service, the scripted user presses the sheet's buttons, and every page that
// was shown reports its result, which saves the settings files once per applied page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "keloext_fixture.h"
#include "settings/settings_files.h"

namespace kelo::testing {
namespace {

// Each test starts with c:\temp present, the extension installed, and MaintenanceAnswer given TRUE
// and the reply built below, whose two fields are set and the rest zero.
class SheetApplyTest : public KeloextTest {
 protected:
  void SetUp() override {
    KeloextTest::SetUp();
    std::filesystem::create_directories(HostPath("c:\\temp"));
    ASSERT_NO_FATAL_FAILURE(Install());
    StatusReply idle{};
    idle.ComStatus = 1;
    idle.Status.PrintStatus = 4;
    ASSERT_NO_FATAL_FAILURE(MaintenanceAnswer(TRUE, idle));
  }

  // Settings files whose driver block carries margins, as a hand-edited file could.
  void FilesWithMarginsWrite() const {
    DocumentSettings files{};
    files.dmPublic.dmOrientation = DMORIENT_PORTRAIT;
    files.dmPublic.dmPaperSize = 0x4001;
    files.dmPublic.dmPrintQuality = -3;
    files.ext.cutPages = 4;
    files.ext.CutMode = 1;
    // Margins 100 to 103, all nonzero, so a test can see them come back as zero.
    for (int i = 0; i < 4; ++i) files.ext.Margin[i] = 100 + static_cast<DWORD>(i);
    ASSERT_EQ(SaveSettingsFiles(&files), 0);
  }

  std::string FileBytes(const char* path) const { return ReadHostFile(HostPath(path)); }

  size_t SetResultsLogged() const {
    const std::vector<std::string> log = ExtensionLog();
    // Counts the log lines of SET_RESULT calls with result 1; the tests expect one for each page
    // shown.
    return static_cast<size_t>(std::count(log.begin(), log.end(), "PROPSHEETUI_REASON_SET_RESULT 1\n"));
  }

  HWND DocumentSheetOpen(DocumentSettings* output) {
    // The output buffer is the public block, but its size is the whole DocumentSettings, so the
    // driver block after it is written too; header_ is a member so it stays valid while the sheet
    // is open.
    header_ = DOCUMENTPROPERTYHEADER{sizeof header_, 0,
                                     printer_,       const_cast<LPWSTR>(kPrinterName),
                                     nullptr,        &output->dmPublic,
                                     sizeof *output, DM_OUT_BUFFER | DM_IN_PROMPT};
    return SheetOpen(reinterpret_cast<PFNPROPSHEETUI>(documentSheets_), &header_);
  }

  DOCUMENTPROPERTYHEADER header_{};
};

TEST_F(SheetApplyTest, OkAppliesEveryPageShownAndTheMarginsLeaveAsZero) {
  ASSERT_NO_FATAL_FAILURE(FilesWithMarginsWrite());
  DocumentSettings output{};
  HWND sheet = DocumentSheetOpen(&output);
  ASSERT_NE(sheet, nullptr);
  // The Label page exists from the start; the other pages are created only when their tab is
  // selected.
  user_.SelectTab(sheet, 1);  // Appearance: now two pages exist
  user_.SelectTab(sheet, 3);  // Status: three
  user_.Press(sheet, SheetButton::kOk);
  EXPECT_EQ(ui_->Wait(), CPSUI_OK);
  // Label, Appearance and Status each report once.
  EXPECT_EQ(SetResultsLogged(), 3u);
  for (DWORD margin : output.ext.Margin) EXPECT_EQ(margin, 0u);
  EXPECT_EQ(output.ext.cutPages, 4u);  // unchanged: the Layout page was never shown
  EXPECT_EQ(output.dmPublic.dmPrintQuality, -3);
  KeloprnExtT saved{};
  const std::string bytes = FileBytes(SETTINGS_FILE_EXT_PATH);
  // The first settings file is exactly one KeloprnExtT.
  ASSERT_EQ(bytes.size(), sizeof saved);
  std::memcpy(&saved, bytes.data(), sizeof saved);
  for (DWORD margin : saved.Margin) EXPECT_EQ(margin, 0u);
}

TEST_F(SheetApplyTest, ACancelledDocumentSheetWritesNothing) {
  ASSERT_NO_FATAL_FAILURE(FilesWithMarginsWrite());
  const std::string ext = FileBytes(SETTINGS_FILE_EXT_PATH), publicFields = FileBytes(SETTINGS_FILE_PUBLIC_PATH);
  DocumentSettings output{};
  HWND sheet = DocumentSheetOpen(&output);
  ASSERT_NE(sheet, nullptr);
  user_.SelectTab(sheet, 2);
  // A page was shown, yet a cancel reports no result and leaves both files the same byte for byte.
  user_.Press(sheet, SheetButton::kCancel);
  EXPECT_EQ(ui_->Wait(), CPSUI_CANCEL);
  EXPECT_EQ(SetResultsLogged(), 0u);
  EXPECT_EQ(FileBytes(SETTINGS_FILE_EXT_PATH), ext);
  EXPECT_EQ(FileBytes(SETTINGS_FILE_PUBLIC_PATH), publicFields);
}

TEST_F(SheetApplyTest, TheDeviceSheetShowsStatusAndAboutAndSavesNothing) {
  ASSERT_NO_FATAL_FAILURE(FilesWithMarginsWrite());
  const std::string ext = FileBytes(SETTINGS_FILE_EXT_PATH), publicFields = FileBytes(SETTINGS_FILE_PUBLIC_PATH);
  // Only size, flags, printer and name are given: this header carries no settings buffer.
  DEVICEPROPERTYHEADER device{sizeof device, 0, printer_, const_cast<LPWSTR>(kPrinterName)};
  HWND sheet = SheetOpen(reinterpret_cast<PFNPROPSHEETUI>(deviceSheets_), &device);
  ASSERT_NE(sheet, nullptr);
  EXPECT_NE(user_.FindByText(sheet, u"Clean Printhead"), nullptr);
  user_.SelectTab(sheet, 1);
  // Tab 1 of the device sheet is About, and control 1102 holds its rights line.
  EXPECT_EQ(user_.Text(user_.Find(sheet, 1102)), u"All rights reserved.");
  user_.Press(sheet, SheetButton::kOk);
  EXPECT_EQ(ui_->Wait(), CPSUI_OK);
  // OK on the device sheet reports no result and saves nothing.
  EXPECT_EQ(SetResultsLogged(), 0u);
  EXPECT_EQ(FileBytes(SETTINGS_FILE_EXT_PATH), ext);
  EXPECT_EQ(FileBytes(SETTINGS_FILE_PUBLIC_PATH), publicFields);
}

}  // namespace
}  // namespace kelo::testing
