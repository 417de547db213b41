// Property sheets and wizards from the test script's pages, driven by the scripted user.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "scripted_user.h"
#include "window_test_ids.h"
#include "window_test_support.h"
#include "window_thread.h"

namespace kelo::testing {
namespace {

using Events = std::vector<std::string>;

// Shared by all three pages of one sheet through their PageData; the test thread reads the log and
// flips refuseLeave while the sheet runs on its own thread.
struct SheetContext {
  EventLog log;
  // Given back as the PSN_KILLACTIVE result, so true keeps the current page from being left.
  bool refuseLeave = false;
  // Makes PSN_SETACTIVE set the wizard buttons; a plain sheet leaves it false.
  bool wizard = false;
};

// One per page, reached by PageProc through the page's DWLP_USER slot; number runs from 1 to 3 and
// picks both the log prefix and the wizard buttons.
struct PageData {
  SheetContext* context;
  int number;
};

// Ends with the command's id, so Enter on the default button returns IDOK (1) to DialogBoxParamW
// and Escape returns IDCANCEL. Returning TRUE for WM_INITDIALOG lets the dialog manager set the
// first focus.
INT_PTR CALLBACK NestedProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return message == WM_INITDIALOG;
}

INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  // DWLP_USER holds nothing until the WM_INITDIALOG case below stores the page's pointer there.
  auto* data = reinterpret_cast<PageData*>(GetWindowLongPtrW(page, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      // The page gets its own description, whose lParam is the caller's.
      data = reinterpret_cast<PageData*>(reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
      // Kept in DWLP_USER so that later messages find the page's data without the page
      // description.
      SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(data));
      // Logged only when the page is created, which lets the tests show that a page is made only
      // when it is first shown.
      data->context->log.Add("init " + std::to_string(data->number));
      return TRUE;
    }
    case WM_COMMAND:
      // Marks this page changed, which enables the sheet's Apply button.
      if (LOWORD(wParam) == IDC_PAGE_CHECK && HIWORD(wParam) == BN_CLICKED) PropSheet_Changed(GetParent(page), page);
      if (LOWORD(wParam) == IDC_PAGE_OPEN && HIWORD(wParam) == BN_CLICKED) {
        // Runs modally inside this handler, so the log line below is written only after the nested
        // dialog has closed; the result is the id NestedProc ended it with.
        const INT_PTR result = DialogBoxParamW(TestModule(), MAKEINTRESOURCEW(IDD_NESTED), page, NestedProc, 0);
        data->context->log.Add("nested " + std::to_string(result));
      }
      return TRUE;
    case WM_NOTIFY: {
      // For page notifications lParam is a PSHNOTIFY whose hdr.code is a negative PSN_ code,
      // logged as a number: PSN_SETACTIVE, for example, is -200.
      const auto* notice = reinterpret_cast<const PSHNOTIFY*>(lParam);
      const int code = static_cast<int>(notice->hdr.code);
      // Every notification is logged as "page N code". PSN_APPLY adds "ok" when the notice's
      // lParam is set, as it is for the OK button, and "apply" when it is not, as for the Apply
      // button.
      data->context->log.Add("page " + std::to_string(data->number) + " " + std::to_string(code) +
                             (notice->hdr.code == PSN_APPLY ? (notice->lParam ? " ok" : " apply") : ""));
      if (notice->hdr.code == PSN_APPLY) {
        // Clearing the changed mark on apply is what leaves Apply disabled after it is pressed.
        PropSheet_UnChanged(GetParent(page), page);
        // DWLP_MSGRESULT carries a dialog procedure's answer to WM_NOTIFY; returning TRUE below
        // makes the sheet read it.
        SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
      }
      // A nonzero result refuses the switch, so the sheet keeps this page and its tab.
      if (notice->hdr.code == PSN_KILLACTIVE) SetWindowLongPtrW(page, DWLP_MSGRESULT, data->context->refuseLeave);
      if (notice->hdr.code == PSN_SETACTIVE && data->context->wizard) {
        // Indexed by page number minus one: page 1 shows only Next, page 2 Back and Next, and page
        // 3 Back and Finish, which takes Next's place.
        static constexpr DWORD kButtons[] = {PSWIZB_NEXT, PSWIZB_BACK | PSWIZB_NEXT, PSWIZB_BACK | PSWIZB_FINISH};
        PropSheet_SetWizButtons(GetParent(page), kButtons[data->number - 1]);
      }
      return TRUE;
    }
    // Returning FALSE hands the message to the dialog manager's default handling.
    default: return FALSE;
  }
}

// Runs each sheet on its own WindowThread while the test thread acts as the user. The page
// descriptions, page data and header are members so that they stay valid for as long as the sheet
// can read them.
class PropertySheetTest : public ::testing::Test {
 protected:
  // Starts a sheet of three pages of the test script (a wizard's with `wizard`).
  HWND Start(bool wizard) {
    // Read by PageProc on the sheet's thread whenever a page becomes active.
    context_.wizard = wizard;
    // Plain sheets and wizards use different templates for the same three positions.
    const WORD templates[3] = {static_cast<WORD>(wizard ? IDD_WIZARD_START : IDD_PAGE_ONE),
                               static_cast<WORD>(wizard ? IDD_WIZARD_MIDDLE : IDD_PAGE_TWO),
                               static_cast<WORD>(wizard ? IDD_WIZARD_END : IDD_PAGE_THREE)};
    for (int i = 0; i < 3; ++i) {
      // Each page's lParam points at its own pageData_ entry, which reaches PageProc through
      // WM_INITDIALOG.
      pageData_[i] = {&context_, i + 1};
      pages_[i] = {};
      pages_[i].dwSize = sizeof(PROPSHEETPAGEW);
      // Every page is given pszTitle, but only page two's flags use it; the other pages take their
      // template's caption as their tab text.
      pages_[i].dwFlags = i == 1 ? PSP_USETITLE : PSP_DEFAULT;
      pages_[i].hInstance = TestModule();
      pages_[i].pszTemplate = MAKEINTRESOURCEW(templates[i]);
      pages_[i].pszTitle = MAKEINTRESOURCEW(IDS_PAGE_TWO_TITLE);
      pages_[i].pfnDlgProc = PageProc;
      pages_[i].lParam = reinterpret_cast<LPARAM>(&pageData_[i]);
    }
    header_ = {};
    header_.dwSize = sizeof header_;
    // PSH_PROPTITLE turns the caption "Test" into "Test Properties", the title Start waits for; a
    // wizard keeps "Setup".
    header_.dwFlags = PSH_PROPSHEETPAGE | (wizard ? PSH_WIZARD : PSH_PROPTITLE);
    header_.hInstance = TestModule();
    header_.pszCaption = wizard ? u"Setup" : u"Test";
    header_.nPages = 3;
    header_.ppsp = pages_;
    // PropertySheetW blocks until the sheet closes, so it runs on the window thread, and its
    // return value is what ui_->Wait() yields.
    ui_ = std::make_unique<WindowThread>([this] { return PropertySheetW(&header_); });
    // The sheet is found by its caption. Start does not set sheet_; each test stores the result
    // itself.
    HWND sheet = user_.WaitForWindow(wizard ? u"Setup" : u"Test Properties");
    return sheet;
  }

  // Closes a sheet the test left open by posting a Cancel click, then joins the window thread so
  // the page procedures stop before the fixture's members go away.
  void TearDown() override {
    if (ui_) {
      // Skipped when no sheet was stored, when there is no Cancel button, or when the sheet has
      // already closed, as it has after OK or Finish.
      if (HWND cancel = sheet_ ? user_.SheetButtonOf(sheet_, SheetButton::kCancel) : nullptr; cancel && IsWindow(sheet_)) {
        PostMessageW(sheet_, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      }
      ui_->Wait();
    }
  }

  SheetContext context_;
  // The page descriptions point into pageData_ through lParam, so both arrays must stay in place
  // while the sheet runs.
  PageData pageData_[3];
  PROPSHEETPAGEW pages_[3];
  PROPSHEETHEADERW header_;
  ScriptedUser user_;
  std::unique_ptr<WindowThread> ui_;
  HWND sheet_ = nullptr;
};

TEST_F(PropertySheetTest, PagesAreMadeWhenFirstShownAndTabsCarryTheirTitles) {
  sheet_ = Start(false);
  ASSERT_NE(sheet_, nullptr);
  // Only the first page exists at the start: it is created and then told that it is active.
  EXPECT_EQ(context_.log.Take(), (Events{"init 1", "page 1 -200"}));  // PSN_SETACTIVE
  HWND tabs = GetDlgItem(sheet_, 0x3020);
  EXPECT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 3);
  WCHAR title[16] = {};
  // The fields in order are mask, state, state mask, text buffer, buffer size, image and lParam.
  TCITEMW item{TCIF_TEXT, 0, 0, title, 16, 0, 0};
  ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMW, 2, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(std::u16string(title), u"Three");
  // Three characters of room leave two for text and one for the terminator, so "Three" comes back
  // as "Th".
  item.cchTextMax = 3;  // cut to fit, terminated
  ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMW, 2, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(std::u16string(title), u"Th");
  // Index 3 is past the last of the three tabs, so the query fails.
  EXPECT_FALSE(SendMessageW(tabs, TCM_GETITEMW, 3, reinterpret_cast<LPARAM>(&item)));
  user_.SelectTab(sheet_, 2);
  // Page 3 is created only now, when it is first selected.
  EXPECT_EQ(context_.log.Take(), (Events{"page 1 -201", "init 3", "page 3 -200"}));  // PSN_KILLACTIVE, then the new page
  EXPECT_EQ(user_.Text(user_.CurrentPage(sheet_)), u"Three");
  EXPECT_FALSE(user_.Shown(user_.Find(sheet_, IDC_PAGE_EDIT)));
}

TEST_F(PropertySheetTest, ApplyFollowsChangedAndUnchangedAndAppliesCreatedPages) {
  sheet_ = Start(false);
  ASSERT_NE(sheet_, nullptr);
  HWND apply = user_.SheetButtonOf(sheet_, SheetButton::kApply);
  // Apply starts disabled because no page has reported a change.
  EXPECT_FALSE(user_.Enabled(apply));
  user_.SelectTab(sheet_, 1);
  user_.Click(user_.Find(sheet_, IDC_PAGE_CHECK));
  EXPECT_TRUE(user_.Enabled(apply));
  // PSM_UNCHANGED with the page's handle withdraws that page's change, which disables Apply again.
  SendMessageW(sheet_, PSM_UNCHANGED, reinterpret_cast<WPARAM>(user_.CurrentPage(sheet_)), 0);
  EXPECT_FALSE(user_.Enabled(apply));
  user_.Click(user_.Find(sheet_, IDC_PAGE_CHECK));
  context_.log.Take();
  user_.Press(sheet_, SheetButton::kApply);
  // Page 2 is left first. PSN_APPLY then goes to pages 1 and 2 only, since page 3 was never
  // created, and page 2 becomes active again.
  EXPECT_EQ(context_.log.Take(), (Events{"page 2 -201", "page 1 -202 apply", "page 2 -202 apply", "page 2 -200"}));
  EXPECT_FALSE(user_.Enabled(apply));
}

TEST_F(PropertySheetTest, OkAppliesEveryCreatedPageAndReportsSavedChanges) {
  sheet_ = Start(false);
  ASSERT_NE(sheet_, nullptr);
  user_.SelectTab(sheet_, 2);
  context_.log.Take();
  user_.Press(sheet_, SheetButton::kOk);
  // OK closes the sheet, so the thread ends with PropertySheetW's result of 1.
  EXPECT_EQ(ui_->Wait(), 1);
  // Page 2 was never shown, so only pages 1 and 3 receive PSN_APPLY, each marked "ok".
  EXPECT_EQ(context_.log.Take(), (Events{"page 3 -201", "page 1 -202 ok", "page 3 -202 ok"}));
}

TEST_F(PropertySheetTest, CancelResetsCreatedPagesAndReportsNothingSaved) {
  sheet_ = Start(false);
  ASSERT_NE(sheet_, nullptr);
  context_.log.Take();
  user_.Press(sheet_, SheetButton::kCancel);
  // Cancel ends PropertySheetW with 0.
  EXPECT_EQ(ui_->Wait(), 0);
  // Only page 1 exists, so it alone is asked whether to cancel and is then reset.
  EXPECT_EQ(context_.log.Take(), (Events{"page 1 -209", "page 1 -203"}));  // PSN_QUERYCANCEL, PSN_RESET
}

TEST_F(PropertySheetTest, APageThatRefusesToBeLeftKeepsItsTab) {
  sheet_ = Start(false);
  ASSERT_NE(sheet_, nullptr);
  HWND first = user_.CurrentPage(sheet_);
  // From here on, PageProc answers PSN_KILLACTIVE with TRUE.
  context_.refuseLeave = true;
  user_.SelectTab(sheet_, 1);
  EXPECT_EQ(user_.CurrentPage(sheet_), first);
  // The tab control's selection stays at index 0, the first tab.
  EXPECT_EQ(SendMessageW(GetDlgItem(sheet_, 0x3020), TCM_GETCURSEL, 0, 0), 0);
  context_.refuseLeave = false;
}

TEST_F(PropertySheetTest, ModalDialogOfAPageIsDrivenFromOutsideAndGivesTheSheetBack) {
  sheet_ = Start(false);
  ASSERT_NE(sheet_, nullptr);
  user_.Click(user_.Find(sheet_, IDC_PAGE_OPEN));
  // The nested dialog runs its own modal loop on the sheet's thread; the test finds it by its
  // template id.
  HWND nested = user_.WaitForDialog(IDD_NESTED);
  ASSERT_NE(nested, nullptr);
  EXPECT_FALSE(user_.Enabled(sheet_));  // the owner waits while the dialog is open
  // A 10-point template: 8 by 16 pixels per 4 by 8 dialog units.
  RECT client;
  GetClientRect(nested, &client);
  // 150 dialog units at 8 pixels per 4 units gives 300 pixels.
  EXPECT_EQ(client.right, 150 * 8 / 4);
  user_.Type(GetDlgItem(nested, IDC_NAME), u"Gap 3 mm");
  // Enter presses the default button, so NestedProc ends the dialog with IDOK.
  user_.PressEnter(nested);
  EXPECT_TRUE(user_.WaitForClose(nested));
  // Lets the sheet's thread finish PageProc's logging after DialogBoxParamW returns, before the
  // log is read.
  user_.WaitIdle(sheet_);
  EXPECT_TRUE(user_.Enabled(sheet_));
  const auto events = context_.log.Take();
  // The line is searched for rather than the whole log compared, so any other logged lines do not
  // matter.
  EXPECT_NE(std::find(events.begin(), events.end(), "nested 1"), events.end());
}

TEST_F(PropertySheetTest, WizardWalksNextBackAndFinishWithItsButtonStates) {
  sheet_ = Start(true);
  ASSERT_NE(sheet_, nullptr);
  HWND back = user_.SheetButtonOf(sheet_, SheetButton::kBack);
  HWND next = user_.SheetButtonOf(sheet_, SheetButton::kNext);
  HWND finish = user_.SheetButtonOf(sheet_, SheetButton::kFinish);
  EXPECT_EQ(GetDlgItem(sheet_, 0x3020), nullptr);  // a wizard has no tabs
  // PageProc's PSN_SETACTIVE gave page 1 only Next, so Back is disabled and Finish is hidden.
  EXPECT_FALSE(user_.Enabled(back));
  EXPECT_TRUE(user_.Enabled(next) && user_.Shown(next));
  EXPECT_FALSE(user_.Shown(finish));
  context_.log.Take();
  user_.Press(sheet_, SheetButton::kNext);
  // A wizard's Next first asks the page (PSN_WIZNEXT, -207), then deactivates it, then creates
  // page 2 and activates it.
  EXPECT_EQ(context_.log.Take(), (Events{"page 1 -207", "page 1 -201", "init 2", "page 2 -200"}));  // WIZNEXT, KILLACTIVE
  EXPECT_TRUE(user_.Enabled(back));
  user_.Press(sheet_, SheetButton::kNext);
  // Page 3's buttons are Back and Finish, so Finish takes Next's place.
  EXPECT_FALSE(user_.Shown(next));
  EXPECT_TRUE(user_.Shown(finish) && user_.Enabled(finish));
  user_.Press(sheet_, SheetButton::kBack);
  // "Choose" is page two's caption, which confirms that Back returned there.
  EXPECT_EQ(user_.Text(user_.CurrentPage(sheet_)), u"Choose");
  EXPECT_TRUE(user_.Shown(next));
  user_.Press(sheet_, SheetButton::kNext);
  // Sent straight to the sheet, overriding what PSN_SETACTIVE chose for page 3: Finish is shown
  // but disabled.
  SendMessageW(sheet_, PSM_SETWIZBUTTONS, 0, PSWIZB_BACK | PSWIZB_DISABLEDFINISH);
  EXPECT_TRUE(user_.Shown(finish) && !user_.Enabled(finish));
  // Enabled again so that the press below can finish.
  SendMessageW(sheet_, PSM_SETWIZBUTTONS, 0, PSWIZB_BACK | PSWIZB_FINISH);
  context_.log.Take();
  user_.Press(sheet_, SheetButton::kFinish);
  EXPECT_EQ(ui_->Wait(), 1);
  // Finish sends PSN_WIZFINISH to the current page only, and no PSN_APPLY follows.
  EXPECT_EQ(context_.log.Take(), (Events{"page 3 -208"}));  // PSN_WIZFINISH
}

TEST_F(PropertySheetTest, WizardTitleFollowsTheSheetMessage) {
  sheet_ = Start(true);
  ASSERT_NE(sheet_, nullptr);
  // With wParam 0 the text is used exactly as given.
  SendMessageW(sheet_, PSM_SETTITLEW, 0, reinterpret_cast<LPARAM>(u"Looking for a connected printer."));
  EXPECT_EQ(user_.Text(sheet_), u"Looking for a connected printer.");
}

// The width and height a PNG file's header gives.
std::pair<uint32_t, uint32_t> PngSize(const std::string& path) {
  // Returns {0, 0} when fewer than 24 bytes can be read or when bytes 1 to 3 are not "PNG".
  std::ifstream file(path, std::ios::binary);
  unsigned char header[24] = {};
  file.read(reinterpret_cast<char*>(header), sizeof header);
  if (!file || header[1] != 'P' || header[2] != 'N' || header[3] != 'G') return {0, 0};
  // Reads four bytes as a big-endian number: bytes 00 00 01 2C give 300.
  auto big = [&](int at) {
    return (uint32_t{header[at]} << 24) | (uint32_t{header[at + 1]} << 16) | (uint32_t{header[at + 2]} << 8) | header[at + 3];
  };
  // In a PNG file the width and height are the first two fields of the IHDR chunk, at offsets 16
  // and 20.
  return {big(16), big(20)};
}

TEST_F(PropertySheetTest, PictureOfTheSheetHasTheWindowsSize) {
  sheet_ = Start(false);
  ASSERT_NE(sheet_, nullptr);
  const std::string path = ::testing::TempDir() + "/kelo_sheet_picture.png";
  // Removed first so that a file left by an earlier run cannot pass for a new picture.
  std::remove(path.c_str());
  ASSERT_TRUE(user_.TakePicture(sheet_, path));
  RECT rect;
  GetWindowRect(sheet_, &rect);
  // The picture covers the whole window, frame included, so its size is compared with the window
  // rectangle rather than with the client area.
  EXPECT_EQ(PngSize(path),
            (std::pair<uint32_t, uint32_t>(static_cast<uint32_t>(rect.right - rect.left), static_cast<uint32_t>(rect.bottom - rect.top))));
  std::remove(path.c_str());
}

}  // namespace
}  // namespace kelo::testing
