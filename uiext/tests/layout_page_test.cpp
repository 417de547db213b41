// The Layout page in a real document sheet: what it shows for the settings it opens with, the
// checks of the copies and labels-between-cut fields and their arrows, the cutter and colour
// management choices with the profile's file dialog, and what reaches the settings record
// when the sheet is confirmed.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "document_sheet_fixture.h"
#include "keloext_ids.h"

namespace kelo::testing {
namespace {

// Drives the Layout page of a document sheet through the fixture's scripted user and checks what
// the page shows and what it stores. Each test builds a settings record with Settings, opens the
// sheet on that record with Open, acts on controls, then confirms and reads output_, the record
// the sheet writes back. changedCount tracks how often the page marked the sheet changed. The
// platform records every message box and file dialog, so KeloPlatformResetAnswers must clear them
// wherever a step is judged by its own warnings.
constexpr int kLayoutTab = 2;
// Exact texts that WarningTexts results are compared against when a copies value or a
// labels-between-cuts value is refused.
constexpr char16_t kCopyRefused[] = u"Invlid Copy Count";
constexpr char16_t kCutRefused[] = u"Invalid Cutting Count";

// Layout-page fixture over DocumentSheetTest; its helpers build the input record, open the sheet
// on the Layout tab and read back the warnings and the stored profile.
class LayoutPageTest : public DocumentSheetTest {
 protected:
  // A 100 x 100 mm label with one cut after every label, no colour management chosen and no
  // profile, unless a test says otherwise; the copies travel in the caller's record.
  static DocumentSettings Settings(short copies = 1) {
    // Value-initialised, so every field not set below starts at zero, including CmsMode, CutPos
    // and all bytes of the profile path.
    DocumentSettings settings{};
    DEVMODEW& dm = settings.dmPublic;
    dm.dmSpecVersion = 0x0401;
    dm.dmSize = 220;
    dm.dmDriverExtra = 788;
    // dmFields marks exactly the DEVMODE members set here as valid.
    dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES | DM_PRINTQUALITY;
    dm.dmOrientation = DMORIENT_PORTRAIT;
    dm.dmPaperSize = 0x4001;
    dm.dmPaperWidth = 1000;
    dm.dmPaperLength = 1000;
    dm.dmPrintQuality = -4;
    dm.dmCopies = copies;
    // Tests show the CutMode mapping: 0 opens with the cutter-disabled choice and 2 with the
    // job-end choice, both with the labels field disabled; 1 is this default.
    settings.ext.PageKinds = 1;
    settings.ext.cutPages = 1;
    settings.ext.CutMode = 1;
    return settings;
  }

  // Opens the document sheet on settings files and an input record from `settings`, and
  // shows the Layout page.
  void Open(const DocumentSettings& settings) {
    // ASSERT_NO_FATAL_FAILURE returns from Open if the base fails, so no tab is selected on a
    // sheet that never opened.
    ASSERT_NO_FATAL_FAILURE(DocumentSheetTest::Open(settings, &settings));
    user_.SelectTab(sheet_, kLayoutTab);
    // Finding one Layout control proves the tab switch built the page before any test looks up its
    // controls.
    ASSERT_NE(Control(IDC_LAYOUT_COPIES), nullptr);
  }

  // The texts of the message boxes shown so far, each with the sheet's title and a warning.
  static std::vector<std::u16string> WarningTexts() {
    std::vector<std::u16string> texts;
    KeloMessageBoxRecord record;
    // Reads from index 0 until the platform has no box at that index, so the list holds everything
    // recorded since the last KeloPlatformResetAnswers, not just the newest box.
    for (size_t i = 0; KeloPlatformMessageBoxAt(i, &record); ++i) {
      // Each box must also carry the sheet's title and, within the MB_ICONMASK bits, the warning
      // icon.
      EXPECT_EQ(std::u16string(record.title), u"RZ-T300");
      EXPECT_EQ(record.type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
      texts.push_back(record.text);
    }
    return texts;
  }

  // The stored path up to its first zero byte, bounded by the array size so a path that fills the
  // array without a terminator is not read past its end.
  static std::string Profile(const DocumentSettings& record) {
    return std::string(record.ext.CmsProfile, strnlen(record.ext.CmsProfile, sizeof record.ext.CmsProfile));
  }
};

// Copies at most one byte less than the array holds; the last byte keeps the zero from Settings'
// value-initialisation, so longer paths are cut short but stay terminated.
void ProfileSet(DocumentSettings& settings, const char* path) {
  std::strncpy(settings.ext.CmsProfile, path, sizeof settings.ext.CmsProfile - 1);
}

// Opens on a record with each Layout choice away from the default and confirms without touching
// anything, so every value must come back as it went in and no change may be counted.
TEST_F(LayoutPageTest, OpensWithTheRecordsValuesAndAppliesThemUnchanged) {
  DocumentSettings settings = Settings(12);
  // CutPos 2 opens with the end-gap choice checked, even though the whole cut-position group is
  // hidden.
  settings.ext.CutPos = 2;
  settings.ext.CutMode = 2;
  settings.ext.cutPages = 40;
  // CmsMode 1 opens with the no-colour-management choice, which disables the profile controls
  // while still showing the stored profile's file name.
  settings.ext.CmsMode = 1;
  ProfileSet(settings, "C:\\Profiles\\Glossy\\glossy.icm");
  ASSERT_NO_FATAL_FAILURE(Open(settings));
  EXPECT_EQ(Text(IDC_LAYOUT_COPIES_GROUP), u"Number of Copies");
  EXPECT_EQ(Text(IDC_LAYOUT_CMS_GROUP), u"Color Managment Systems");
  EXPECT_EQ(Text(IDC_LAYOUT_COPIES), u"12");
  EXPECT_EQ(Text(IDC_LAYOUT_CUT_PAGES), u"40");
  EXPECT_TRUE(Checked(IDC_LAYOUT_CUT_JOB_END));
  EXPECT_FALSE(Checked(IDC_LAYOUT_CUT_EVERY));
  EXPECT_FALSE(Checked(IDC_LAYOUT_CUTTER_DISABLED));
  EXPECT_TRUE(Checked(IDC_LAYOUT_CMS_NONE));
  EXPECT_FALSE(Enabled(IDC_LAYOUT_CUT_PAGES));
  EXPECT_FALSE(Enabled(IDC_LAYOUT_CUT_PAGES_ARROWS));
  EXPECT_FALSE(Enabled(IDC_LAYOUT_SETTING));
  EXPECT_FALSE(Enabled(IDC_LAYOUT_PROFILE_NAME));
  EXPECT_EQ(Text(IDC_LAYOUT_PROFILE_NAME), u"glossy.icm");  // the profile Custom would use
  EXPECT_TRUE(Checked(IDC_LAYOUT_GAP_END));
  for (int hidden : {IDC_LAYOUT_CUT_POSITION_GROUP, IDC_LAYOUT_GAP_START, IDC_LAYOUT_GAP_MIDDLE, IDC_LAYOUT_GAP_END}) {
    EXPECT_FALSE(user_.Shown(Control(hidden))) << hidden;
  }
  EXPECT_TRUE(user_.Shown(Control(IDC_LAYOUT_COPIES)));
  // Everything passes through unchanged: CutPos from a hidden group, cutPages under the job-end
  // choice and the profile under no colour management.
  ASSERT_NO_FATAL_FAILURE(Confirm());
  EXPECT_EQ(changedCount, 0);
  EXPECT_EQ(output_.dmPublic.dmCopies, 12);
  EXPECT_EQ(output_.ext.CutPos, 2u);
  EXPECT_EQ(output_.ext.CutMode, 2u);
  EXPECT_EQ(output_.ext.cutPages, 40u);
  EXPECT_EQ(output_.ext.CmsMode, 1u);
  EXPECT_EQ(Profile(output_), "C:\\Profiles\\Glossy\\glossy.icm");
}

// One typed value, the text the field should show afterwards, and whether the page should warn.
struct Typed {
  std::u16string text;
  std::u16string shown;
  bool refused;
};

// Each typed value replaces the field's text; out-of-range values snap to the nearer limit with
// one warning (0 shows 1, 1500 shows 999), while 1, 25 and 999 pass silently.
TEST_F(LayoutPageTest, TypedCopiesAreKeptToOneTo999) {
  ASSERT_NO_FATAL_FAILURE(Open(Settings(3)));
  for (const Typed& typed : {Typed{u"0", u"1", true}, Typed{u"1500", u"999", true}, Typed{u"999", u"999", false}, Typed{u"1", u"1", false},
                             Typed{u"25", u"25", false}}) {
    // Clears the recorded boxes so each value is judged only by its own warnings.
    KeloPlatformResetAnswers();
    user_.Type(Control(IDC_LAYOUT_COPIES), typed.text);
    EXPECT_EQ(Text(IDC_LAYOUT_COPIES), typed.shown) << std::string(typed.text.begin(), typed.text.end());
    const std::vector<std::u16string> expected = typed.refused ? std::vector<std::u16string>{kCopyRefused} : std::vector<std::u16string>{};
    EXPECT_EQ(WarningTexts(), expected) << std::string(typed.text.begin(), typed.text.end());
  }
  // The last value typed, 25, is the one that reaches dmCopies.
  ASSERT_NO_FATAL_FAILURE(Confirm());
  EXPECT_EQ(output_.dmPublic.dmCopies, 25);
}

// Same scheme for labels between cuts with the range 1 to 100: both 101 and 250 show 100 with a
// warning.
TEST_F(LayoutPageTest, TypedLabelsBetweenCutsAreKeptToOneTo100) {
  ASSERT_NO_FATAL_FAILURE(Open(Settings()));
  for (const Typed& typed : {Typed{u"0", u"1", true}, Typed{u"101", u"100", true}, Typed{u"100", u"100", false},
                             Typed{u"250", u"100", true}, Typed{u"37", u"37", false}}) {
    KeloPlatformResetAnswers();
    user_.Type(Control(IDC_LAYOUT_CUT_PAGES), typed.text);
    EXPECT_EQ(Text(IDC_LAYOUT_CUT_PAGES), typed.shown) << std::string(typed.text.begin(), typed.text.end());
    const std::vector<std::u16string> expected = typed.refused ? std::vector<std::u16string>{kCutRefused} : std::vector<std::u16string>{};
    EXPECT_EQ(WarningTexts(), expected) << std::string(typed.text.begin(), typed.text.end());
  }
  ASSERT_NO_FATAL_FAILURE(Confirm());
  EXPECT_EQ(output_.ext.cutPages, 37u);
}

TEST_F(LayoutPageTest, AFieldLeftEmptyIsRefusedAndHoldsOne) {
  DocumentSettings settings = Settings(8);
  settings.ext.cutPages = 9;
  ASSERT_NO_FATAL_FAILURE(Open(settings));
  // A backspace empties the field.
  user_.Type(Control(IDC_LAYOUT_COPIES), u"\b");
  EXPECT_TRUE(WarningTexts().empty());  // an empty field waits until it is left
  user_.Leave(Control(IDC_LAYOUT_COPIES));
  EXPECT_EQ(Text(IDC_LAYOUT_COPIES), u"1");
  EXPECT_EQ(WarningTexts(), std::vector<std::u16string>{kCopyRefused});
  user_.Type(Control(IDC_LAYOUT_CUT_PAGES), u"\b");
  user_.Leave(Control(IDC_LAYOUT_CUT_PAGES));
  EXPECT_EQ(Text(IDC_LAYOUT_CUT_PAGES), u"1");
  // WarningTexts is not reset in this test, so this check expects both refusals in the order they
  // were raised.
  EXPECT_EQ(WarningTexts(), (std::vector<std::u16string>{kCopyRefused, kCutRefused}));
  ASSERT_NO_FATAL_FAILURE(Confirm());
  EXPECT_EQ(output_.dmPublic.dmCopies, 1);
  EXPECT_EQ(output_.ext.cutPages, 1u);
}

// Enter confirms the whole sheet while one field is still empty; the check then runs at
// confirmation, warns once, stores 1 for the emptied field and keeps the other field's opening
// value.
TEST_F(LayoutPageTest, AFieldEmptiedButNotLeftIsCheckedWhenTheSheetIsConfirmed) {
  struct Case {
    int field;
    std::u16string refusal;
  };
  for (const Case& emptied : {Case{IDC_LAYOUT_COPIES, kCopyRefused}, Case{IDC_LAYOUT_CUT_PAGES, kCutRefused}}) {
    KeloPlatformResetAnswers();
    // A fresh record and sheet for each case, because the previous case's confirmation closed the
    // sheet.
    DocumentSettings settings = Settings(8);
    settings.ext.cutPages = 9;
    ASSERT_NO_FATAL_FAILURE(Open(settings));
    user_.Type(Control(emptied.field), u"\b");
    user_.PressEnter(Control(emptied.field));
    // The sheet still ends with CPSUI_OK despite the refusal.
    ASSERT_EQ(ui_->Wait(), CPSUI_OK);
    EXPECT_EQ(WarningTexts(), std::vector<std::u16string>{emptied.refusal}) << emptied.field;
    EXPECT_EQ(output_.dmPublic.dmCopies, emptied.field == IDC_LAYOUT_COPIES ? 1 : 8);
    EXPECT_EQ(output_.ext.cutPages, emptied.field == IDC_LAYOUT_CUT_PAGES ? 1u : 9u);
  }
}

TEST_F(LayoutPageTest, LeavingAFieldWithItsOwnValue) {
  DocumentSettings settings = Settings(8);
  settings.ext.cutPages = 9;
  ASSERT_NO_FATAL_FAILURE(Open(settings));
  // Retyping the labels field's own 9 and leaving it counts no change.
  user_.Type(Control(IDC_LAYOUT_CUT_PAGES), u"9");
  user_.Leave(Control(IDC_LAYOUT_CUT_PAGES));
  EXPECT_EQ(changedCount, 0);
  user_.Type(Control(IDC_LAYOUT_COPIES), u"8");
  EXPECT_EQ(changedCount, 0);
  user_.Leave(Control(IDC_LAYOUT_COPIES));
  EXPECT_EQ(changedCount, 1);  // leaving the copies field always marks the sheet changed
  EXPECT_TRUE(WarningTexts().empty());
}

// Each arrow click moves the value by one; a click at a limit leaves the value alone and counts
// nothing, so two down-clicks from 2 give 1 with one change, and two up-clicks from 99 give 100
// with one more.
TEST_F(LayoutPageTest, TheArrowsStepByOneAndStopAtTheLimits) {
  DocumentSettings settings = Settings(2);
  settings.ext.cutPages = 99;
  ASSERT_NO_FATAL_FAILURE(Open(settings));
  user_.ClickUpDown(Control(IDC_LAYOUT_COPIES_ARROWS), false);
  user_.ClickUpDown(Control(IDC_LAYOUT_COPIES_ARROWS), false);
  EXPECT_EQ(Text(IDC_LAYOUT_COPIES), u"1");
  EXPECT_EQ(changedCount, 1);
  user_.ClickUpDown(Control(IDC_LAYOUT_CUT_PAGES_ARROWS), true);
  user_.ClickUpDown(Control(IDC_LAYOUT_CUT_PAGES_ARROWS), true);
  EXPECT_EQ(Text(IDC_LAYOUT_CUT_PAGES), u"100");
  EXPECT_EQ(changedCount, 2);
  // Leaving the copies field counts a change of its own, so the count after typing becomes the
  // base for the arrow clicks that follow.
  user_.Type(Control(IDC_LAYOUT_COPIES), u"998");
  user_.Leave(Control(IDC_LAYOUT_COPIES));
  const int typedChanges = changedCount;
  // The copies pass the arrows' own range of 0..100 and stop at 999.
  user_.ClickUpDown(Control(IDC_LAYOUT_COPIES_ARROWS), true);
  user_.ClickUpDown(Control(IDC_LAYOUT_COPIES_ARROWS), true);
  EXPECT_EQ(Text(IDC_LAYOUT_COPIES), u"999");
  // The step from 998 to 999 counts once; the second click, already at 999, counts nothing.
  EXPECT_EQ(changedCount, typedChanges + 1);
  // Typed but not left: the arrows step from the typed 2, so two down-clicks end at 1 with no
  // warning.
  user_.Type(Control(IDC_LAYOUT_CUT_PAGES), u"2");
  user_.ClickUpDown(Control(IDC_LAYOUT_CUT_PAGES_ARROWS), false);
  user_.ClickUpDown(Control(IDC_LAYOUT_CUT_PAGES_ARROWS), false);
  EXPECT_EQ(Text(IDC_LAYOUT_CUT_PAGES), u"1");
  ASSERT_NO_FATAL_FAILURE(Confirm());
  EXPECT_TRUE(WarningTexts().empty());
  EXPECT_EQ(output_.dmPublic.dmCopies, 999);
  EXPECT_EQ(output_.ext.cutPages, 1u);
}

// With the cutter disabled, the labels field and its arrows are disabled, so an up-click leaves 5;
// only the cut-every choice enables them.
TEST_F(LayoutPageTest, OnlyLabelsBetweenCutEnablesItsField) {
  DocumentSettings settings = Settings();
  settings.ext.CutMode = 0;
  settings.ext.cutPages = 5;
  ASSERT_NO_FATAL_FAILURE(Open(settings));
  EXPECT_TRUE(Checked(IDC_LAYOUT_CUTTER_DISABLED));
  EXPECT_FALSE(Enabled(IDC_LAYOUT_CUT_PAGES));
  EXPECT_FALSE(Enabled(IDC_LAYOUT_CUT_PAGES_ARROWS));
  user_.ClickUpDown(Control(IDC_LAYOUT_CUT_PAGES_ARROWS), true);
  EXPECT_EQ(Text(IDC_LAYOUT_CUT_PAGES), u"5");
  user_.Click(Control(IDC_LAYOUT_CUTTER_DISABLED));  // already chosen
  EXPECT_EQ(changedCount, 0);
  user_.Click(Control(IDC_LAYOUT_CUT_EVERY));
  EXPECT_EQ(changedCount, 1);
  EXPECT_TRUE(Enabled(IDC_LAYOUT_CUT_PAGES));
  EXPECT_TRUE(Enabled(IDC_LAYOUT_CUT_PAGES_ARROWS));
  // Now enabled, the up arrow steps 5 to 6 and counts the sheet's second change.
  user_.ClickUpDown(Control(IDC_LAYOUT_CUT_PAGES_ARROWS), true);
  EXPECT_EQ(Text(IDC_LAYOUT_CUT_PAGES), u"6");
  // Job end counts the third change and disables the field again, yet the 6 set under cut-every is
  // still stored.
  user_.Click(Control(IDC_LAYOUT_CUT_JOB_END));
  EXPECT_EQ(changedCount, 3);
  EXPECT_FALSE(Enabled(IDC_LAYOUT_CUT_PAGES));
  EXPECT_FALSE(Enabled(IDC_LAYOUT_CUT_PAGES_ARROWS));
  EXPECT_TRUE(Checked(IDC_LAYOUT_CUT_JOB_END));
  EXPECT_FALSE(Checked(IDC_LAYOUT_CUT_EVERY));
  EXPECT_FALSE(Checked(IDC_LAYOUT_CUTTER_DISABLED));
  ASSERT_NO_FATAL_FAILURE(Confirm());
  EXPECT_EQ(output_.ext.CutMode, 2u);
  EXPECT_EQ(output_.ext.cutPages, 6u);
}

// CmsMode 0 opens with the material choice and the profile controls disabled; choosing Custom
// enables them, and the file dialog's answer sets the profile.
TEST_F(LayoutPageTest, CustomColourManagementChoosesAProfileThatSwitchingAwayKeeps) {
  ASSERT_NO_FATAL_FAILURE(Open(Settings()));
  EXPECT_TRUE(Checked(IDC_LAYOUT_CMS_MATERIAL));
  EXPECT_FALSE(Enabled(IDC_LAYOUT_SETTING));
  user_.Click(Control(IDC_LAYOUT_CMS_MATERIAL));  // already chosen
  EXPECT_EQ(changedCount, 0);
  user_.Click(Control(IDC_LAYOUT_CMS_CUSTOM));
  EXPECT_EQ(changedCount, 1);
  EXPECT_TRUE(Enabled(IDC_LAYOUT_SETTING));
  EXPECT_TRUE(Enabled(IDC_LAYOUT_PROFILE_NAME));
  // Queues the path the next file dialog returns, so the dialog opened by the Settings button is
  // accepted with that path.
  user_.AnswerNextFileDialog(u"C:\\Profiles\\Matte\\matte.icm");
  user_.Click(Control(IDC_LAYOUT_SETTING));
  // Only the part after the last backslash is shown.
  EXPECT_EQ(Text(IDC_LAYOUT_PROFILE_NAME), u"matte.icm");
  EXPECT_EQ(changedCount, 2);
  ASSERT_EQ(KeloPlatformFileDialogCount(), 1u);
  KeloFileDialogRecord dialog{};
  ASSERT_TRUE(KeloPlatformFileDialogAt(0, &dialog));
  EXPECT_EQ(std::u16string(dialog.title), u"Select Path & FileName");
  EXPECT_EQ(std::u16string(dialog.filter), u"icm Files (*.icm)|*.*");
  EXPECT_EQ(dialog.flags, static_cast<DWORD>(OFN_PATHMUSTEXIST | OFN_HIDEREADONLY));
  EXPECT_TRUE(dialog.accepted);
  user_.Click(Control(IDC_LAYOUT_CMS_NONE));
  EXPECT_FALSE(Enabled(IDC_LAYOUT_SETTING));
  EXPECT_FALSE(Enabled(IDC_LAYOUT_PROFILE_NAME));
  EXPECT_FALSE(Checked(IDC_LAYOUT_CMS_CUSTOM));
  user_.Click(Control(IDC_LAYOUT_CMS_CUSTOM));
  EXPECT_EQ(Text(IDC_LAYOUT_PROFILE_NAME), u"matte.icm");
  // Four changes in all: Custom, the new profile, None and Custom again; the profile chosen before
  // switching to None is kept and shown again.
  EXPECT_EQ(changedCount, 4);
  ASSERT_NO_FATAL_FAILURE(Confirm());
  EXPECT_EQ(output_.ext.CmsMode, 2u);
  EXPECT_EQ(Profile(output_), "C:\\Profiles\\Matte\\matte.icm");
}

// CmsMode 2 opens with Custom, so the Settings button is usable; neither dialog is accepted, and
// the stored profile, its shown name and the change count stay as they were.
TEST_F(LayoutPageTest, ACancelledOrFailingFileDialogChangesNothing) {
  DocumentSettings settings = Settings();
  settings.ext.CmsMode = 2;
  ProfileSet(settings, "C:\\Profiles\\Gloss.icm");
  ASSERT_NO_FATAL_FAILURE(Open(settings));
  EXPECT_TRUE(Enabled(IDC_LAYOUT_SETTING));
  EXPECT_EQ(Text(IDC_LAYOUT_PROFILE_NAME), u"Gloss.icm");
  // No answer, so the dialog is cancelled.
  user_.AnswerNextFileDialog(std::nullopt);
  user_.Click(Control(IDC_LAYOUT_SETTING));
  // A path longer than the dialog's 260-character buffer makes the dialog fail.
  user_.AnswerNextFileDialog(u"C:\\" + std::u16string(300, u'p') + u"\\long.icm");
  user_.Click(Control(IDC_LAYOUT_SETTING));
  ASSERT_EQ(KeloPlatformFileDialogCount(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    KeloFileDialogRecord dialog{};
    ASSERT_TRUE(KeloPlatformFileDialogAt(i, &dialog));
    EXPECT_FALSE(dialog.accepted);
  }
  EXPECT_EQ(Text(IDC_LAYOUT_PROFILE_NAME), u"Gloss.icm");
  EXPECT_EQ(changedCount, 0);
  ASSERT_NO_FATAL_FAILURE(Confirm());
  EXPECT_EQ(Profile(output_), "C:\\Profiles\\Gloss.icm");
}

// The path has no backslash, so no file-name part is found and the name field stays empty, but the
// path itself is still written back.
TEST_F(LayoutPageTest, AProfileWithoutABackslashShowsNoName) {
  DocumentSettings settings = Settings();
  settings.ext.CmsMode = 2;
  ProfileSet(settings, "plain.icm");
  ASSERT_NO_FATAL_FAILURE(Open(settings));
  EXPECT_EQ(Text(IDC_LAYOUT_PROFILE_NAME), u"");
  ASSERT_NO_FATAL_FAILURE(Confirm());
  EXPECT_EQ(Profile(output_), "plain.icm");
}

}  // namespace
}  // namespace kelo::testing
