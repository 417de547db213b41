// The window system's sample: opens a property sheet, a wizard, a dialog with every kind of
// control and a message box from the test resource script, drives each with the scripted
// user and writes a picture of each into the folder given on the command line.
#include <cstdio>
#include <string>

#include "sample_sheet.h"
#include "scripted_user.h"
#include "window_test_ids.h"
#include "window_thread.h"

using namespace kelo::testing;

namespace {

// Fills the controls dialog with sample values on WM_INITDIALOG and ends it on OK or Cancel, so
// the scripted Escape closes it.
INT_PTR CALLBACK ControlsSample(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    // Millimetres is chosen among the radio buttons from IDC_MM to IDC_POINTS.
    CheckRadioButton(dialog, IDC_MM, IDC_POINTS, IDC_MM);
    CheckDlgButton(dialog, IDC_PORTRAIT, BST_CHECKED);
    for (const char16_t* size : {u"Continuous", u"Gap", u"Black Mark"})
      SendDlgItemMessageW(dialog, IDC_SIZES, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(size));
    // Index 1 selects "Gap", the second string added.
    SendDlgItemMessageW(dialog, IDC_SIZES, CB_SETCURSEL, 1, 0);
    SendDlgItemMessageW(dialog, IDC_LINES, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Uninstall RZ-T300"));
    SendDlgItemMessageW(dialog, IDC_LINES, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Finished uninstall"));
    HWND forms = GetDlgItem(dialog, IDC_FORMS);
    const char16_t* headers[] = {u"Name", u"Width", u"Length"};
    for (int column = 0; column < 3; ++column) {
      // The first column is 110 pixels wide and left-aligned; the two number columns are 60 wide
      // and right-aligned.
      LVCOLUMNW description{LVCF_TEXT | LVCF_WIDTH | LVCF_FMT,
                            column ? LVCFMT_RIGHT : LVCFMT_LEFT,
                            column ? 60 : 110,
                            const_cast<LPWSTR>(headers[column]),
                            0,
                            0,
                            0,
                            0,
                            0,
                            0,
                            0};
      SendMessageW(forms, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&description));
    }
    const char16_t* rows[][3] = {{u"Label 100x150", u"101.600", u"152.400"}, {u"Label 50x25", u"50.800", u"25.400"}};
    for (int row = 0; row < 2; ++row) {
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = row;
      item.pszText = const_cast<LPWSTR>(rows[row][0]);
      // LVM_INSERTITEMW creates the row with its first column; the other columns are subitems, set
      // by row index below.
      SendMessageW(forms, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
      for (int column = 1; column < 3; ++column) {
        item.iSubItem = column;
        item.pszText = const_cast<LPWSTR>(rows[row][column]);
        SendMessageW(forms, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
      }
    }
    // The trackbar's range is -100 to 100, with a tick at 0.
    SendDlgItemMessageW(dialog, IDC_LEVEL, TBM_SETRANGE, FALSE, MAKELPARAM(-100, 100));
    SendDlgItemMessageW(dialog, IDC_LEVEL, TBM_SETTIC, 0, 0);
    // The arrows run from 50 to 200 and start at 100.
    SendDlgItemMessageW(dialog, IDC_PERCENT_ARROWS, UDM_SETRANGE32, 50, 200);
    SendDlgItemMessageW(dialog, IDC_PERCENT_ARROWS, UDM_SETPOS32, 0, 100);
    return TRUE;
  }
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

// Prints where the picture went or that writing it failed, and returns whether it was written.
bool Picture(const ScriptedUser& user, HWND window, const std::string& folder, const char* name) {
  const std::string path = folder + "/" + name;
  const bool written = user.TakePicture(window, path);
  std::printf("%s %s\n", written ? "wrote" : "could not write", path.c_str());
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument, the output folder, is accepted; anything else exits with 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: window_samples OUTPUT_FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  ScriptedUser user;
  // Cleared by any failed step. Each step is written as X && ok, so a later picture is still
  // attempted after an earlier failure.
  bool ok = true;
  {
    // Each sample runs on its own WindowThread in its own block and is closed and waited for
    // before the next one begins.
    WindowThread ui([] { return SampleSheetRun(false); });
    HWND sheet = user.WaitForWindow(u"RZ-T300 Properties");
    // The first tab as opened, before any change.
    ok = sheet && Picture(user, sheet, folder, "property_sheet.png") && ok;
    if (sheet) user.SelectTab(sheet, 1);
    if (sheet) user.Click(user.Find(sheet, IDC_PAGE_CHECK));
    // The second tab with its box ticked, so Apply is enabled.
    ok = sheet && Picture(user, sheet, folder, "property_sheet_second_tab.png") && ok;
    // OK closes the sheet so that Wait can return.
    if (sheet) user.Press(sheet, SheetButton::kOk);
    ok = ui.Wait().has_value() && ok;
  }
  {
    WindowThread ui([] { return SampleSheetRun(true); });
    HWND wizard = user.WaitForWindow(u"Veltrane Printer Setup");
    // The picture shows the wizard's second page.
    if (wizard) user.Press(wizard, SheetButton::kNext);
    ok = wizard && Picture(user, wizard, folder, "wizard.png") && ok;
    if (wizard) user.Press(wizard, SheetButton::kCancel);
    ok = ui.Wait().has_value() && ok;
  }
  {
    WindowThread ui([] { return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_CONTROLS), nullptr, ControlsSample, 0); });
    HWND dialog = user.WaitForDialog(IDD_CONTROLS);
    if (dialog) {
      user.Type(GetDlgItem(dialog, IDC_NAME), u"My label");
      user.ClickListViewItem(GetDlgItem(dialog, IDC_FORMS), 0);
      user.TrackbarDrag(GetDlgItem(dialog, IDC_LEVEL), 30);
      user.Click(GetDlgItem(dialog, IDC_MIRROR));
      // Disabled so that the picture shows a disabled push button.
      EnableWindow(GetDlgItem(dialog, IDC_PUSH), FALSE);
    }
    ok = dialog && Picture(user, dialog, folder, "controls.png") && ok;
    if (dialog) user.PressEscape(dialog);
    ok = ui.Wait().has_value() && ok;
  }
  {
    KeloPlatformShowMessageBoxes(TRUE);
    WindowThread ui(
        [] { return static_cast<INT_PTR>(MessageBoxW(nullptr, u"Invalid Scale Value", u"RZ-T300", MB_OK | MB_ICONEXCLAMATION)); });
    // Found by its caption, which is the same text as the sample sheet's caption.
    HWND box = user.WaitForWindow(u"RZ-T300");
    ok = box && Picture(user, box, folder, "message_box.png") && ok;
    if (box) user.PressEnter(box);
    ok = ui.Wait().has_value() && ok;
  }
  // Exits with 0 when every picture was written and every sample closed, and with 1 otherwise.
  return ok ? 0 : 1;
}
