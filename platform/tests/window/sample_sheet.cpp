/*
 * Builds the sample three-page sheet or wizard from the resource script and runs it modally, with
 * one page procedure shared by every page. Each page description's lParam carries the wizard flag
 * into that page's WM_INITDIALOG, where wizard pages ask for Back and Next. Any button click on a
 * page marks it changed, which enables Apply.
 */
#include "sample_sheet.h"

#include "window_test_ids.h"

namespace kelo::testing {
namespace {

INT_PTR CALLBACK PlainPage(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const auto* description = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
    // The flag is zero for a plain sheet, so only wizard pages set buttons.
    if (description->lParam) PostMessageW(GetParent(page), PSM_SETWIZBUTTONS, 0, PSWIZB_NEXT | PSWIZB_BACK);
    return TRUE;
  }
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) PropSheet_Changed(GetParent(page), page);
  return FALSE;
}

}  // namespace

INT_PTR SampleSheetRun(bool wizard) {
  static PROPSHEETPAGEW pages[3];
  // Row 0 holds the sheet's templates and row 1 the wizard's; the bool wizard picks the row.
  const WORD templates[2][3] = {{IDD_PAGE_ONE, IDD_PAGE_TWO, IDD_PAGE_THREE}, {IDD_WIZARD_START, IDD_WIZARD_MIDDLE, IDD_WIZARD_END}};
  for (int i = 0; i < 3; ++i) {
    pages[i] = {};
    pages[i].dwSize = sizeof pages[i];
    pages[i].hInstance = GetModuleHandleW(nullptr);
    pages[i].pszTemplate = MAKEINTRESOURCEW(templates[wizard][i]);
    pages[i].pfnDlgProc = PlainPage;
    pages[i].lParam = wizard;
  }
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  // With PSH_PROPTITLE the plain sheet's caption gains " Properties", giving the title the picture
  // test and the sample program wait for.
  header.dwFlags = PSH_PROPSHEETPAGE | (wizard ? PSH_WIZARD : PSH_PROPTITLE);
  header.hInstance = GetModuleHandleW(nullptr);
  header.pszCaption = wizard ? u"Veltrane Printer Setup" : u"RZ-T300";
  header.nPages = 3;
  header.ppsp = pages;
  return PropertySheetW(&header);
}

}  // namespace kelo::testing
