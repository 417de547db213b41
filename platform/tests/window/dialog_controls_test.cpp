// A dialog from the test script with every kind of control, driven by the scripted user:
// the notifications each control sends, in Windows' order, and the state it is left in.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "scripted_user.h"
#include "window_test_ids.h"
#include "window_test_support.h"
#include "window_thread.h"

namespace kelo::testing {
namespace {

using Events = std::vector<std::string>;

// Handed to DialogBoxParamW as its lParam and kept in DWLP_USER. Setting refuseArrows makes the
// UDN_DELTAPOS handler veto the up-down's change.
struct ControlsContext {
  EventLog log;
  bool refuseArrows = false;
};

INT_PTR CALLBACK ControlsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG stores it. The WM_INITDIALOG case reads lParam instead, and the
  // default case never touches it.
  auto* context = reinterpret_cast<ControlsContext*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      CheckRadioButton(dialog, IDC_MM, IDC_POINTS, IDC_MM);
      CheckDlgButton(dialog, IDC_LANDSCAPE, BST_CHECKED);
      // Added in this order, so indices 0, 1 and 2 are Small, Medium and Large; the tests pick
      // index 2 and read index 1.
      for (const char16_t* size : {u"Small", u"Medium", u"Large"})
        SendDlgItemMessageW(dialog, IDC_SIZES, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(size));
      SendDlgItemMessageW(dialog, IDC_SIZES, CB_SETCURSEL, 0, 0);
      HWND forms = GetDlgItem(dialog, IDC_FORMS);
      const char16_t* headers[] = {u"Name", u"Width", u"Length"};
      for (int column = 0; column < 3; ++column) {
        LVCOLUMNW description{};
        description.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        description.fmt = column == 0 ? LVCFMT_LEFT : LVCFMT_RIGHT;
        description.cx = 80;
        description.pszText = const_cast<LPWSTR>(headers[column]);
        SendMessageW(forms, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&description));
      }
      for (int row = 0; row < 3; ++row) {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = row;
        // LPSTR_TEXTCALLBACKW stores no text. The list view asks the parent through
        // LVN_GETDISPINFOW whenever it needs a row's label, and likewise for the two subitem
        // columns set below.
        item.pszText = LPSTR_TEXTCALLBACKW;
        item.lParam = 100 + row;
        SendMessageW(forms, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        for (int column = 1; column < 3; ++column) {
          LVITEMW cell{};
          cell.iSubItem = column;
          cell.pszText = LPSTR_TEXTCALLBACKW;
          SendMessageW(forms, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
        }
      }
      // With range 0 to 100, page 10 and position 40, a page down lands on 50 and a following line
      // up on 49, as the trackbar test expects.
      SendDlgItemMessageW(dialog, IDC_LEVEL, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
      SendDlgItemMessageW(dialog, IDC_LEVEL, TBM_SETPAGESIZE, 0, 10);
      SendDlgItemMessageW(dialog, IDC_LEVEL, TBM_SETPOS, TRUE, 40);
      // The arrows start at 50, so one click up gives the "delta 50 1" event and the new position
      // 51.
      SendDlgItemMessageW(dialog, IDC_PERCENT_ARROWS, UDM_SETRANGE32, 0, 100);
      SendDlgItemMessageW(dialog, IDC_PERCENT_ARROWS, UDM_SETPOS32, 0, 50);
      return TRUE;
    }
    case WM_COMMAND:
      // Every command is logged, including EN_ and CBN_ notifications. Only IDOK and IDCANCEL end
      // the dialog, and their ID becomes DialogBoxParamW's result.
      context->log.Add(DescribeCommand(wParam));
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, LOWORD(wParam));
      return TRUE;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      // Display-text requests are answered without logging, so list-view painting leaves no trace
      // in the event log.
      if (header->code == LVN_GETDISPINFOW) {
        auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
        const std::string text = "cell " + std::to_string(info->item.iItem) + "," + std::to_string(info->item.iSubItem);
        // Copies the text and its terminating zero, bounded by cchTextMax. For row 1, column 2 the
        // text "cell 1,2" has 8 characters, so 9 are written when the buffer has room for 32.
        for (size_t i = 0; i <= text.size() && static_cast<int>(i) < info->item.cchTextMax; ++i)
          info->item.pszText[i] = i < text.size() ? text[i] : 0;
        return TRUE;
      }
      context->log.Add(DescribeNotify(*header));
      if (header->code == UDN_DELTAPOS) {
        auto* arrows = reinterpret_cast<NMUPDOWN*>(lParam);
        context->log.Add("delta " + std::to_string(arrows->iPos) + " " + std::to_string(arrows->iDelta));
        // A dialog procedure's return value is not the notification's result, so the answer goes
        // in DWLP_MSGRESULT. TRUE vetoes the position change, FALSE lets it happen.
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, context->refuseArrows ? TRUE : FALSE);
      }
      return TRUE;
    }
    // The trackbar reports through WM_HSCROLL and the up-down through WM_VSCROLL; both are logged
    // as the scroll code and its position.
    case WM_HSCROLL: context->log.Add(DescribeScroll("hscroll", wParam)); return TRUE;
    case WM_VSCROLL: context->log.Add(DescribeScroll("vscroll", wParam)); return TRUE;
    default: return FALSE;
  }
}

class ControlsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KeloPlatformResetAnswers();
    // The modal dialog blocks, so it runs on its own thread while the test thread drives it.
    ui_ = std::make_unique<WindowThread>([this] {
      return DialogBoxParamW(TestModule(), MAKEINTRESOURCEW(IDD_CONTROLS), nullptr, ControlsProc, reinterpret_cast<LPARAM>(&context_));
    });
    dialog_ = user_.WaitForDialog(IDD_CONTROLS);
    ASSERT_NE(dialog_, nullptr);
    // Drops what creating the dialog logged, so every test starts with an empty log.
    context_.log.Take();
  }

  void TearDown() override {
    // Posted rather than sent because the dialog lives on another thread. The IDCANCEL goes
    // through ControlsProc, which ends the dialog so that Wait can return. If a test has already
    // closed the dialog, nothing is posted.
    if (IsWindow(dialog_)) PostMessageW(dialog_, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    ui_->Wait();
  }

  HWND Item(int id) const { return GetDlgItem(dialog_, id); }
  HWND Focus() const {
    HWND focus = nullptr;
    // GetFocus answers only for the calling thread's windows, so it must run on the dialog's
    // thread.
    KeloPlatformRunOnWindowThread(
        dialog_, [](void* out) { *static_cast<HWND*>(out) = GetFocus(); }, &focus, 5000);
    return focus;
  }

  ControlsContext context_;
  ScriptedUser user_;
  std::unique_ptr<WindowThread> ui_;
  HWND dialog_ = nullptr;
};

TEST_F(ControlsDialogTest, TemplateGivesTitleTextsAndAlignment) {
  EXPECT_EQ(user_.Text(dialog_), u"Controls");
  EXPECT_EQ(user_.Text(Item(IDC_CENTRE_TEXT)), u"Centre");
  EXPECT_EQ(GetWindowLongPtrW(Item(IDC_RIGHT_TEXT), GWL_STYLE) & SS_TYPEMASK, SS_RIGHT);
  // 8-point font: 6 by 13 pixels per 4 by 8 dialog units; the client area is the template's size.
  RECT client;
  GetClientRect(dialog_, &client);
  // 260 by 220 dialog units give 260 * 6 / 4 = 390 by 220 * 13 / 8 = 357 pixels (357.5 cut down).
  // The 50 by 14 unit button gives 75 by 22.
  EXPECT_EQ(client.right, 260 * 6 / 4);
  EXPECT_EQ(client.bottom, 220 * 13 / 8);
  RECT push;
  GetWindowRect(Item(IDC_PUSH), &push);
  EXPECT_EQ(push.right - push.left, 50 * 6 / 4);
  EXPECT_EQ(push.bottom - push.top, 14 * 13 / 8);
}

TEST_F(ControlsDialogTest, RadioClickChecksItAndClearsOnlyItsGroup) {
  user_.Click(Item(IDC_INCHES));
  // An event is logged as the control ID and the notification code; BN_CLICKED is 0.
  EXPECT_EQ(context_.log.Take(), (Events{"command 1007 0"}));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_INCHES), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_MM), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_LANDSCAPE), BST_CHECKED);  // another group
  user_.Click(Item(IDC_POINTS));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_INCHES), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_POINTS), BST_CHECKED);
}

TEST_F(ControlsDialogTest, CheckBoxTogglesAndDisabledButtonIgnoresClicks) {
  user_.Click(Item(IDC_MIRROR));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_MIRROR), BST_CHECKED);
  user_.Click(Item(IDC_MIRROR));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_MIRROR), BST_UNCHECKED);
  EXPECT_EQ(context_.log.Take(), (Events{"command 1009 0", "command 1009 0"}));
  KeloPlatformRunOnWindowThread(
      dialog_, [](void* button) { EnableWindow(static_cast<HWND>(button), FALSE); }, Item(IDC_PUSH), 5000);
  user_.Click(Item(IDC_PUSH));
  EXPECT_TRUE(context_.log.Take().empty());
}

TEST_F(ControlsDialogTest, NumberEditRefusesLettersAndReportsEachChange) {
  user_.Type(Item(IDC_NUMBER), u"4a2");
  // The letter is refused without any notification, so only the digits' update and change pairs
  // are logged.
  EXPECT_EQ(user_.Text(Item(IDC_NUMBER)), u"42");
  // EN_SETFOCUS (0x100) as it gains the focus, then EN_UPDATE (0x400) and EN_CHANGE (0x300) per accepted digit.
  EXPECT_EQ(context_.log.Take(),
            (Events{"command 1010 256", "command 1010 1024", "command 1010 768", "command 1010 1024", "command 1010 768"}));
  BOOL translated = FALSE;
  EXPECT_EQ(GetDlgItemInt(dialog_, IDC_NUMBER, &translated, FALSE), 42u);
  EXPECT_TRUE(translated);
}

TEST_F(ControlsDialogTest, LeavingAnEditLosesFocusBeforeTheNextTabStopGainsIt) {
  user_.Type(Item(IDC_NAME), u"Label");
  context_.log.Take();
  user_.Leave(Item(IDC_NAME));
  EXPECT_EQ(context_.log.Take(), (Events{"command 1017 512", "command 1010 256"}));  // EN_KILLFOCUS, then EN_SETFOCUS
  EXPECT_EQ(Focus(), Item(IDC_NUMBER));
  // With true the tab goes backward, from the number edit back to the name edit.
  user_.PressTab(Item(IDC_NUMBER), true);
  EXPECT_EQ(Focus(), Item(IDC_NAME));
}

TEST_F(ControlsDialogTest, TypingReplacesTheTextAndSetTextNotifiesToo) {
  SetDlgItemTextW(dialog_, IDC_NAME, u"Old");
  // A program setting the text gets EN_UPDATE and EN_CHANGE just as typing does.
  EXPECT_EQ(context_.log.Take(), (Events{"command 1017 1024", "command 1017 768"}));
  user_.Type(Item(IDC_NAME), u"New");
  EXPECT_EQ(user_.Text(Item(IDC_NAME)), u"New");
  // -17 written as a signed number reads back as the text "-17".
  SetDlgItemInt(dialog_, IDC_NAME, static_cast<UINT>(-17), TRUE);
  BOOL translated = FALSE;
  EXPECT_EQ(static_cast<int>(GetDlgItemInt(dialog_, IDC_NAME, &translated, TRUE)), -17);
  EXPECT_TRUE(translated);
  GetDlgItemInt(dialog_, IDC_NAME, &translated, FALSE);
  EXPECT_FALSE(translated);  // a minus sign is no unsigned number
}

TEST_F(ControlsDialogTest, PickingAComboItemNotifiesLikeAMouseSelection) {
  user_.PickComboItem(Item(IDC_SIZES), 2);
  // CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE
  EXPECT_EQ(context_.log.Take(), (Events{"command 1011 3", "command 1011 7", "command 1011 9", "command 1011 8", "command 1011 1"}));
  EXPECT_EQ(SendDlgItemMessageW(dialog_, IDC_SIZES, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(user_.Text(Item(IDC_SIZES)), u"Large");
  char text[32] = {};
  EXPECT_EQ(SendDlgItemMessageA(dialog_, IDC_SIZES, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text)), 6);
  EXPECT_STREQ(text, "Medium");
  user_.PickComboItem(Item(IDC_SIZES), 2);
  // The combo already has the focus, so CBN_SETFOCUS is not sent again.
  EXPECT_EQ(context_.log.Take(), (Events{"command 1011 7", "command 1011 9", "command 1011 8"}));  // no change, no CBN_SELCHANGE
  // Index 7 is past the three items: the call fails and leaves no selection.
  EXPECT_EQ(SendDlgItemMessageW(dialog_, IDC_SIZES, CB_SETCURSEL, 7, 0), CB_ERR);
  EXPECT_EQ(SendDlgItemMessageW(dialog_, IDC_SIZES, CB_GETCURSEL, 0, 0), -1);
  EXPECT_TRUE(context_.log.Take().empty());  // programs change the selection silently
}

TEST_F(ControlsDialogTest, ListViewClickSelectsOneRowAndAsksTheParentForCallbackTexts) {
  HWND forms = Item(IDC_FORMS);
  user_.ClickListViewItem(forms, 1);
  // NM_SETFOCUS, LVN_ITEMCHANGING, LVN_ITEMCHANGED, NM_CLICK
  EXPECT_EQ(context_.log.Take(), (Events{"notify 1013 -7", "notify 1013 -100", "notify 1013 -101", "notify 1013 -2"}));
  EXPECT_EQ(ListView_GetNextItem(forms, -1, LVNI_SELECTED), 1);
  user_.ClickListViewItem(forms, 0);
  // Moving the selection from row 1 to row 0 gives one changing/changed pair for each row.
  // NM_SETFOCUS does not repeat because the list already has the focus.
  EXPECT_EQ(context_.log.Take(),
            (Events{"notify 1013 -100", "notify 1013 -101", "notify 1013 -100", "notify 1013 -101", "notify 1013 -2"}));
  EXPECT_EQ(ListView_GetNextItem(forms, -1, LVNI_SELECTED), 0);
  EXPECT_EQ(ListView_GetNextItem(forms, 0, LVNI_SELECTED), -1);
  char16_t text[32] = {};
  LVITEMW cell{};
  cell.iSubItem = 2;
  cell.pszText = text;
  cell.cchTextMax = 32;
  // The result counts the 8 characters of "cell 1,2" from the callback, without the zero.
  EXPECT_EQ(SendMessageW(forms, LVM_GETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&cell)), 8);
  EXPECT_EQ(std::u16string(text), u"cell 1,2");
  // Index -1 clicks where there is no row: the selection is cleared, but the rows stay.
  user_.ClickListViewItem(forms, -1);
  EXPECT_EQ(ListView_GetNextItem(forms, -1, LVNI_SELECTED), -1);
  EXPECT_EQ(ListView_GetItemCount(forms), 3);
}

TEST_F(ControlsDialogTest, TrackbarReportsPagesLinesAndDragsAsWindowsDoes) {
  HWND level = Item(IDC_LEVEL);
  user_.TrackbarPage(level, true);
  // Paging and line steps report position 0; only the thumb codes carry a position.
  EXPECT_EQ(context_.log.Take(), (Events{"hscroll 3 0", "hscroll 8 0"}));  // TB_PAGEDOWN, TB_ENDTRACK
  EXPECT_EQ(SendMessageW(level, TBM_GETPOS, 0, 0), 50);
  user_.TrackbarLine(level, false);
  EXPECT_EQ(context_.log.Take(), (Events{"hscroll 0 0", "hscroll 8 0"}));  // TB_LINEUP, TB_ENDTRACK
  EXPECT_EQ(SendMessageW(level, TBM_GETPOS, 0, 0), 49);
  user_.TrackbarDrag(level, 52);
  // The drag reports TB_THUMBTRACK (5) at each of 50, 51 and 52, then TB_THUMBPOSITION (4) at 52,
  // then TB_ENDTRACK.
  EXPECT_EQ(context_.log.Take(), (Events{"hscroll 5 50", "hscroll 5 51", "hscroll 5 52", "hscroll 4 52", "hscroll 8 0"}));
  SendMessageW(level, TBM_SETPOS, TRUE, 500);
  EXPECT_EQ(SendMessageW(level, TBM_GETPOS, 0, 0), 100);  // clamped to the range
  EXPECT_TRUE(context_.log.Take().empty());
}

TEST_F(ControlsDialogTest, UpDownAsksTheParentFirstAndShowsThePositionInItsBuddy) {
  HWND arrows = Item(IDC_PERCENT_ARROWS);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(arrows, UDM_GETBUDDY, 0, 0)), Item(IDC_PERCENT));
  user_.ClickUpDown(arrows, true);
  // UDN_DELTAPOS (-722) with the old position and the step; the buddy edit shows the new
  // position (EN_UPDATE, EN_CHANGE); then SB_THUMBPOSITION and SB_ENDSCROLL.
  EXPECT_EQ(context_.log.Take(),
            (Events{"notify 1016 -722", "delta 50 1", "command 1015 1024", "command 1015 768", "vscroll 4 51", "vscroll 8 51"}));
  EXPECT_EQ(user_.Text(Item(IDC_PERCENT)), u"51");
  context_.refuseArrows = true;
  user_.ClickUpDown(arrows, false);
  // The refused step is logged, but the buddy is not updated and no scroll message follows, so the
  // position stays at 51.
  EXPECT_EQ(context_.log.Take(), (Events{"notify 1016 -722", "delta 51 -1"}));
  EXPECT_EQ(SendMessageW(arrows, UDM_GETPOS32, 0, 0), 51);
}

TEST_F(ControlsDialogTest, EnterPressesTheFocusedButtonOrTheDefaultOne) {
  user_.Click(Item(IDC_PUSH));
  context_.log.Take();
  // Clicking the push button made it the focused button, so Enter sends its ID, 1004, instead of
  // the default IDOK.
  user_.PressEnter(dialog_);
  EXPECT_EQ(context_.log.Take(), (Events{"command 1004 0"}));
  user_.Click(Item(IDC_NAME));
  context_.log.Take();
  user_.PressEnter(dialog_);
  EXPECT_EQ(ui_->Wait(), IDOK);
  // IDOK, then the edit loses the focus as the dialog goes.
  EXPECT_EQ(context_.log.Take(), (Events{"command 1 0", "command 1017 512"}));
}

TEST_F(ControlsDialogTest, EscapeCancels) {
  user_.PressEscape(dialog_);
  // Escape is reported as IDCANCEL (2), which ends the dialog.
  EXPECT_EQ(context_.log.Take(), (Events{"command 2 0"}));
  EXPECT_EQ(ui_->Wait(), IDCANCEL);
}

TEST_F(ControlsDialogTest, ListBoxKeepsItsStrings) {
  HWND lines = Item(IDC_LINES);
  SendMessageA(lines, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Uninstall RZ-T300"));
  SendMessageW(lines, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Finished uninstall"));
  EXPECT_EQ(SendMessageW(lines, LB_GETCOUNT, 0, 0), 2);
  char16_t text[64] = {};
  // Returns the length of "Uninstall RZ-T300", 17 characters; the string was added through the
  // ANSI message and reads back through the wide one.
  EXPECT_EQ(SendMessageW(lines, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text)), 17);
  EXPECT_EQ(std::u16string(text), u"Uninstall RZ-T300");
  SendMessageW(lines, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageW(lines, LB_GETCOUNT, 0, 0), 0);
}

}  // namespace
}  // namespace kelo::testing
