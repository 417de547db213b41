// The Label page in a real document sheet: what it shows for the settings it opens with, what
// each control does to the page's values and to the sheet's changed state, and what reaches
// the settings record when the sheet is confirmed.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "keloext_fixture.h"
#include "keloext_ids.h"
#include "kelo_window_control.h"
#include "settings/settings_files.h"

namespace kelo::testing {
namespace {

// Counts the sheet's PSM_CHANGED messages: the window's procedure is wrapped on its thread.
WNDPROC sheetProcedure = nullptr;
// SetUp sets this back to zero, and the tests compare it with exact counts.
int changedCount = 0;

// Counts the message, then hands every message to the procedure saved in sheetProcedure, so the
// sheet behaves as it would unwrapped.
LRESULT CALLBACK ChangeCounter(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == PSM_CHANGED) ++changedCount;
  return CallWindowProcW(sheetProcedure, window, message, wParam, lParam);
}

// A message and its result, carried by Send to the control's window thread and back.
struct Sent {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result;
};

class LabelPageTest : public KeloextTest {
 protected:
  void SetUp() override {
    KeloextTest::SetUp();
    std::filesystem::create_directories(HostPath("c:\\temp"));
    // Installs the printer with keloui and the extension and finds the sheet functions; the
    // answers and the count are then reset, so each test starts from none.
    ASSERT_NO_FATAL_FAILURE(Install());
    KeloPlatformResetAnswers();
    changedCount = 0;
  }

  void TearDown() override {
    KeloPlatformResetAnswers();
    KeloextTest::TearDown();
  }

  // What the settings files hold when the sheet opens: a 100 x 100 mm label, portrait, gap
  // sensing, best quality, unless a test says otherwise.
  static DocumentSettings Files() {
    DocumentSettings files{};
    files.dmPublic.dmOrientation = DMORIENT_PORTRAIT;
    files.dmPublic.dmPaperSize = 0x4001;
    // Paper width and length are in tenths of a millimetre, so 1000 is the label's 100 mm.
    files.dmPublic.dmPaperWidth = 1000;
    files.dmPublic.dmPaperLength = 1000;
    files.dmPublic.dmPrintQuality = -4;
    files.ext.PageKinds = 1;
    files.ext.cutPages = 1;
    files.ext.CutMode = 1;
    return files;
  }

  // Opens the document sheet on settings files from `files`; the Label page shows first.
  void Open(const DocumentSettings& files) {
    // The files are written before the sheet opens, so the sheet starts from them.
    ASSERT_EQ(SaveSettingsFiles(&files), 0);
    // Cleared, so whatever a test reads after Confirm was written by the sheet.
    output_ = DocumentSettings{};
    // There is no input record, and the output size covers the whole DocumentSettings, so the ext
    // part after dmPublic comes back too, which the tests check.
    header_ = DOCUMENTPROPERTYHEADER{sizeof header_, 0,
                                     printer_,       const_cast<LPWSTR>(kPrinterName),
                                     nullptr,        &output_.dmPublic,
                                     sizeof output_, DM_OUT_BUFFER | DM_IN_PROMPT};
    sheet_ = SheetOpen(reinterpret_cast<PFNPROPSHEETUI>(documentSheets_), &header_);
    ASSERT_NE(sheet_, nullptr);
    // The procedure is swapped on the window's own thread; a failed run stops the test before any
    // count is relied on.
    ASSERT_TRUE(KeloPlatformRunOnWindowThread(
        sheet_,
        [](void* sheet) {
          sheetProcedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(static_cast<HWND>(sheet), GWLP_WNDPROC));
          SetWindowLongPtrW(static_cast<HWND>(sheet), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ChangeCounter));
        },
        sheet_, 5000));
  }

  // Presses OK and waits for the sheet to end; CPSUI_OK means it ended by confirming.
  void Confirm() {
    user_.Press(sheet_, SheetButton::kOk);
    ASSERT_EQ(ui_->Wait(), CPSUI_OK);
  }

  HWND Control(int id) const { return user_.Find(sheet_, id); }
  std::u16string Text(int id) const { return user_.Text(Control(id)); }

  LRESULT Send(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    Sent sent{Control(id), message, wParam, lParam, 0};
    // A failed run only records a failure and returns 0, the result set before the call.
    EXPECT_TRUE(KeloPlatformRunOnWindowThread(
        sent.window,
        [](void* context) {
          auto* call = static_cast<Sent*>(context);
          call->result = SendMessageW(call->window, call->message, call->wParam, call->lParam);
        },
        &sent, 5000));
    return sent.result;
  }

  bool Checked(int id) const { return Send(id, BM_GETCHECK) == BST_CHECKED; }

  std::u16string SelectedSize() const {
    // CB_GETCURSEL gives a negative value when no item is selected, and the text then stays empty.
    const LRESULT selected = Send(IDC_LABEL_SIZE_LIST, CB_GETCURSEL);
    WCHAR text[256] = {};
    if (selected >= 0) Send(IDC_LABEL_SIZE_LIST, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text));
    return text;
  }

  // The texts of the message boxes shown so far.
  static std::vector<std::u16string> MessageBoxTexts() {
    std::vector<std::u16string> texts;
    KeloMessageBoxRecord record;
    for (size_t i = 0; KeloPlatformMessageBoxAt(i, &record); ++i) {
      // Every box must carry the model's title, and the list covers all boxes shown so far in the
      // test.
      EXPECT_EQ(std::u16string(record.title), u"RZ-T300");
      texts.push_back(record.text);
    }
    return texts;
  }

  DocumentSettings output_{};
  DOCUMENTPROPERTYHEADER header_{};
  HWND sheet_ = nullptr;
};

TEST_F(LabelPageTest, ACustomSizeOpensAsUserAndAppliesUnchanged) {
  DocumentSettings files = Files();
  // 600 by 400 tenths of a millimetre are shown in millimetres with three decimals, as 60.000 by
  // 40.000.
  files.dmPublic.dmPaperSize = DMPAPER_USER;
  files.dmPublic.dmPaperWidth = 600;
  files.dmPublic.dmPaperLength = 400;
  ASSERT_NO_FATAL_FAILURE(Open(files));
  EXPECT_EQ(SelectedSize(), u"USER");
  EXPECT_EQ(Text(IDC_LABEL_WIDTH), u"60.000");
  EXPECT_EQ(Text(IDC_LABEL_LENGTH), u"40.000");
  ASSERT_NO_FATAL_FAILURE(Confirm());
  EXPECT_EQ(output_.dmPublic.dmPaperSize, DMPAPER_USER);
  EXPECT_EQ(output_.dmPublic.dmPaperWidth, 600);
  EXPECT_EQ(output_.dmPublic.dmPaperLength, 400);
}

TEST_F(LabelPageTest, APaperCodeOutsideTheListOpensAsUser) {
  DocumentSettings files = Files();
  // A code in the label range that the list has no item for: the list shows USER, yet the code
  // itself comes back on confirm.
  files.dmPublic.dmPaperSize = 0x4000 + 90;
  files.dmPublic.dmPaperWidth = 700;
  files.dmPublic.dmPaperLength = 300;
  ASSERT_NO_FATAL_FAILURE(Open(files));
  EXPECT_EQ(SelectedSize(), u"USER");
  EXPECT_EQ(Text(IDC_LABEL_WIDTH), u"70.000");
  ASSERT_NO_FATAL_FAILURE(Confirm());
  EXPECT_EQ(output_.dmPublic.dmPaperSize, 0x4000 + 90);
  EXPECT_EQ(output_.dmPublic.dmPaperWidth, 700);
}

TEST_F(LabelPageTest, ContinuousMediaSwitchesFitToPaperToOriginal) {
  DocumentSettings files = Files();
  files.ext.ScaleMode = 2;
  ASSERT_NO_FATAL_FAILURE(Open(files));
  EXPECT_TRUE(Checked(IDC_LABEL_FIT));
  // Item 0 of the sensor list is the continuous choice: fit gives way to original, and the custom
  // and fit choices are disabled.
  user_.PickComboItem(Control(IDC_LABEL_SENSOR_LIST), 0);
  EXPECT_TRUE(Checked(IDC_LABEL_ORIGINAL));
  EXPECT_FALSE(Checked(IDC_LABEL_FIT));
  EXPECT_FALSE(user_.Enabled(Control(IDC_LABEL_CUSTOM)));
  EXPECT_FALSE(user_.Enabled(Control(IDC_LABEL_FIT)));
  ASSERT_NO_FATAL_FAILURE(Confirm());
  // ScaleMode 0 for original and PageKinds 0 for continuous reach the record.
  EXPECT_EQ(output_.ext.ScaleMode, 0u);
  EXPECT_EQ(output_.ext.PageKinds, 0u);
}

TEST_F(LabelPageTest, GapSensingInInchesShowsTheGapInInchesAndStoresThreeMillimetres) {
  DocumentSettings files = Files();
  files.ext.Unit = 1;
  // Inches with continuous media, so picking gap sensing is a real change.
  files.ext.PageKinds = 0;
  ASSERT_NO_FATAL_FAILURE(Open(files));
  user_.PickComboItem(Control(IDC_LABEL_SENSOR_LIST), 1);
  EXPECT_EQ(Text(IDC_LABEL_GAP), u"0.118");  // 300.00448 / 2540
  EXPECT_EQ(changedCount, 1);
  user_.PickComboItem(Control(IDC_LABEL_SENSOR_LIST), 1);  // the same gap: nothing changes
  EXPECT_EQ(changedCount, 1);
  ASSERT_NO_FATAL_FAILURE(Confirm());
  // The gap is stored as 3000, whatever unit is shown.
  EXPECT_EQ(output_.ext.PageGap, 3000u);
  EXPECT_EQ(output_.ext.PageKinds, 1u);
}

TEST_F(LabelPageTest, APercentageOutsideFiftyToOneHundredIsRefused) {
  DocumentSettings files = Files();
  files.ext.ScaleMode = 75;
  ASSERT_NO_FATAL_FAILURE(Open(files));
  EXPECT_TRUE(Checked(IDC_LABEL_CUSTOM));
  EXPECT_EQ(Text(IDC_LABEL_PERCENT), u"75");
  // Values are checked as they are typed: 250 goes above 100, so the field falls back to 100 and
  // one box appears.
  user_.Type(Control(IDC_LABEL_PERCENT), u"250");  // 2 and 25 are taken while typing, 250 is not
  EXPECT_EQ(Text(IDC_LABEL_PERCENT), u"100");
  EXPECT_EQ(MessageBoxTexts(), std::vector<std::u16string>{u"Invalid Scale Value"});
  user_.Type(Control(IDC_LABEL_PERCENT), u"30");
  // Leaving the field checks 30 as well; it is below 50, so the field returns to 100 and a second
  // box appears.
  user_.Leave(Control(IDC_LABEL_PERCENT));
  EXPECT_EQ(Text(IDC_LABEL_PERCENT), u"100");
  EXPECT_EQ(MessageBoxTexts().size(), 2u);
  ASSERT_NO_FATAL_FAILURE(Confirm());
  EXPECT_EQ(output_.ext.ScaleMode, 100u);
}

TEST_F(LabelPageTest, APercentageTypedButNotCheckedIsCheckedWhenTheSheetIsConfirmed) {
  DocumentSettings files = Files();
  files.ext.ScaleMode = 80;
  ASSERT_NO_FATAL_FAILURE(Open(files));
  user_.Type(Control(IDC_LABEL_PERCENT), u"30");
  // Enter in the field ends the sheet as OK, and the unchecked 30 is refused on the way, leaving
  // 100 in the record.
  user_.PressEnter(Control(IDC_LABEL_PERCENT));
  ASSERT_EQ(ui_->Wait(), CPSUI_OK);
  EXPECT_EQ(MessageBoxTexts(), std::vector<std::u16string>{u"Invalid Scale Value"});
  EXPECT_EQ(output_.ext.ScaleMode, 100u);
}

TEST_F(LabelPageTest, ThePercentageArrowsStopAtFiftyAndOneHundred) {
  DocumentSettings files = Files();
  files.ext.ScaleMode = 51;
  ASSERT_NO_FATAL_FAILURE(Open(files));
  user_.ClickUpDown(Control(IDC_LABEL_PERCENT_ARROWS), false);
  // The second click finds 50 already the lowest value, so it neither moves nor marks the sheet
  // changed.
  user_.ClickUpDown(Control(IDC_LABEL_PERCENT_ARROWS), false);
  EXPECT_EQ(Text(IDC_LABEL_PERCENT), u"50");
  EXPECT_EQ(changedCount, 1);
  user_.Type(Control(IDC_LABEL_PERCENT), u"99");
  user_.ClickUpDown(Control(IDC_LABEL_PERCENT_ARROWS), true);
  // From 99, the first click reaches 100 and the second stays there.
  user_.ClickUpDown(Control(IDC_LABEL_PERCENT_ARROWS), true);
  EXPECT_EQ(Text(IDC_LABEL_PERCENT), u"100");
  ASSERT_NO_FATAL_FAILURE(Confirm());
  EXPECT_EQ(output_.ext.ScaleMode, 100u);
  EXPECT_TRUE(MessageBoxTexts().empty());
}

TEST_F(LabelPageTest, InchesShowALabelOf101Point6MillimetresAsFour) {
  DocumentSettings files = Files();
  files.dmPublic.dmPaperSize = DMPAPER_USER;
  // 1016 and 1524 tenths are 101.6 and 152.4 mm, which are 4 and 6 inches at 25.4 mm to the inch.
  files.dmPublic.dmPaperWidth = 1016;
  files.dmPublic.dmPaperLength = 1524;
  ASSERT_NO_FATAL_FAILURE(Open(files));
  EXPECT_EQ(Text(IDC_LABEL_WIDTH), u"101.600");
  user_.Click(Control(IDC_LABEL_INCHES));
  EXPECT_EQ(Text(IDC_LABEL_WIDTH), u"4.000");
  EXPECT_EQ(Text(IDC_LABEL_LENGTH), u"6.000");
  // Switching the unit marks the sheet changed once, for both fields.
  EXPECT_EQ(changedCount, 1);
  ASSERT_NO_FATAL_FAILURE(Confirm());
  EXPECT_EQ(output_.ext.Unit, 1u);
}

TEST_F(LabelPageTest, ChoosingASizeAloneDoesNotMarkTheSheetChangedButIsStored) {
  ASSERT_NO_FATAL_FAILURE(Open(Files()));
  // Item 3 of the size list stores paper code 0x4003, and dmFields marks the form name as set.
  user_.PickComboItem(Control(IDC_LABEL_SIZE_LIST), 3);
  EXPECT_EQ(changedCount, 0);
  ASSERT_NO_FATAL_FAILURE(Confirm());
  EXPECT_EQ(output_.dmPublic.dmPaperSize, 0x4003);
  EXPECT_NE(output_.dmPublic.dmFields & DM_FORMNAME, 0u);
}

TEST_F(LabelPageTest, OrientationClicksAlwaysMarkTheSheetChanged) {
  ASSERT_NO_FATAL_FAILURE(Open(Files()));
  EXPECT_TRUE(Checked(IDC_LABEL_PORTRAIT));
  // Clicking the portrait button while it is already checked still counts as a change.
  user_.Click(Control(IDC_LABEL_PORTRAIT));
  EXPECT_EQ(changedCount, 1);
  user_.Click(Control(IDC_LABEL_LANDSCAPE));
  EXPECT_EQ(changedCount, 2);
  ASSERT_NO_FATAL_FAILURE(Confirm());
  EXPECT_EQ(output_.dmPublic.dmOrientation, DMORIENT_LANDSCAPE);
}

TEST_F(LabelPageTest, MaterialMirrorAndRotationReachTheRecord) {
  ASSERT_NO_FATAL_FAILURE(Open(Files()));
  EXPECT_EQ(Send(IDC_LABEL_MATERIAL_LIST, CB_GETCURSEL), 0);  // media type 0 + 1 opens as the first
  user_.PickComboItem(Control(IDC_LABEL_MATERIAL_LIST), 3);
  user_.Click(Control(IDC_LABEL_MIRROR));
  user_.Click(Control(IDC_LABEL_ROTATE));
  // Each of the three controls marks the sheet changed once.
  EXPECT_EQ(changedCount, 3);
  ASSERT_NO_FATAL_FAILURE(Confirm());
  EXPECT_EQ(output_.dmPublic.dmMediaType, 8u);  // material 7
  EXPECT_EQ(output_.ext.Mirror, 1u);
  EXPECT_EQ(output_.ext.Img_180, 1u);
}

TEST_F(LabelPageTest, ThePageShowsTheTextsOfTheSystemLanguage) {
  // 0x0407 is German; the page's texts follow this language rather than the one set in SetUp.
  KeloPlatformSetSystemLangID(0x0407);
  ASSERT_NO_FATAL_FAILURE(Open(Files()));
  EXPECT_EQ(Text(IDC_LABEL_SIZE_TEXT), u"Größe");
  EXPECT_EQ(Text(IDC_LABEL_SENSOR_TEXT), u"Sensor");
  // Cancel ends the sheet with CPSUI_CANCEL, so nothing is read from the record.
  user_.Press(sheet_, SheetButton::kCancel);
  ASSERT_EQ(ui_->Wait(), CPSUI_CANCEL);
}

TEST_F(LabelPageTest, AfterACancelledManageLabelsDialogTheFirstFormIsSelected) {
  ASSERT_NO_FATAL_FAILURE(Open(Files()));
  // Reads the text of item 0, the first form, before anything is picked.
  const std::u16string first = [this] {
    WCHAR text[256] = {};
    Send(IDC_LABEL_SIZE_LIST, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
    return std::u16string(text);
  }();
  // Picking a size alone marks nothing changed, so the one change counted below comes from the
  // dialog's round trip.
  user_.PickComboItem(Control(IDC_LABEL_SIZE_LIST), 3);
  user_.Click(Control(IDC_LABEL_MANAGE));
  HWND dialog = user_.WaitForDialog(IDD_MANAGE_LABELS);
  ASSERT_NE(dialog, nullptr);
  user_.Click(user_.Find(dialog, IDCANCEL));
  ASSERT_TRUE(user_.WaitForClose(dialog));
  EXPECT_EQ(SelectedSize(), first);
  EXPECT_EQ(changedCount, 1);
  ASSERT_NO_FATAL_FAILURE(Confirm());
  // Item 0 stores code 0x4000, just as item 3 stored 0x4003.
  EXPECT_EQ(output_.dmPublic.dmPaperSize, 0x4000);
}

TEST_F(LabelPageTest, ALabelSizeAddedInTheDialogIsSelectedAndReachesTheSettingsFiles) {
  ASSERT_NO_FATAL_FAILURE(Open(Files()));
  // The count before adding; the new size is appended after these items.
  const LRESULT builtins = Send(IDC_LABEL_SIZE_LIST, CB_GETCOUNT);
  user_.Click(Control(IDC_LABEL_MANAGE));
  HWND dialog = user_.WaitForDialog(IDD_MANAGE_LABELS);
  ASSERT_NE(dialog, nullptr);
  user_.Type(user_.Find(dialog, IDC_MANAGE_NAME), u"Label 60x40");
  user_.Type(user_.Find(dialog, IDC_MANAGE_WIDTH), u"60");
  user_.Type(user_.Find(dialog, IDC_MANAGE_LENGTH), u"40");
  user_.Click(user_.Find(dialog, IDC_MANAGE_ADD));
  user_.Click(user_.Find(dialog, IDOK));
  ASSERT_TRUE(user_.WaitForClose(dialog));
  EXPECT_EQ(SelectedSize(), u"Label 60x40");
  EXPECT_EQ(Send(IDC_LABEL_SIZE_LIST, CB_GETCOUNT), builtins + 1);
  EXPECT_EQ(Text(IDC_LABEL_WIDTH), u"60.000");
  EXPECT_EQ(Text(IDC_LABEL_LENGTH), u"40.000");
  ASSERT_NO_FATAL_FAILURE(Confirm());
  // The appended item takes the next code, 0x4000 plus its index, by the same rule as item 3 and
  // 0x4003; short matches dmPaperSize.
  const short code = static_cast<short>(0x4000 + builtins);
  EXPECT_EQ(output_.dmPublic.dmPaperSize, code);
  EXPECT_EQ(output_.dmPublic.dmPaperWidth, 600);
  EXPECT_EQ(output_.dmPublic.dmPaperLength, 400);
  // The name is read from the 32 characters of dmFormName.
  EXPECT_EQ(KelouiTest::Text(output_.dmPublic.dmFormName, 32), u"Label 60x40");
  // The second settings file: version, orientation, scale, paper code, length, width.
  const std::string saved = ReadHostFile(HostPath(SETTINGS_FILE_PUBLIC_PATH));
  // The public settings file holds exactly one CfgV2Record and nothing more.
  ASSERT_EQ(saved.size(), sizeof(CfgV2Record));
  CfgV2Record fields{};
  std::memcpy(&fields, saved.data(), sizeof fields);
  EXPECT_EQ(fields.paperSize, code);
  EXPECT_EQ(fields.paperWidth, 600);
  EXPECT_EQ(fields.paperLength, 400);
}

}  // namespace
}  // namespace kelo::testing
