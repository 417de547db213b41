/*
 * Builds a sheet's pages. Each page is a PROPSHEETPAGEA whose lParam is the sheet's block, added
 * through the host's CPSFUNC_ADD_PROPSHEETPAGEA service. The handle that comes back is kept in the
 * page's state and later passed back with CPSFUNC_SET_RESULT at apply. Document pages take their
 * titles from getStrFromID, and device pages take theirs from the extension's string table.
 */
#include "sheet_pages.h"

#include "extension_library.h"
#include "keloext_ids.h"
#include "language_module.h"
#include "page_procedures.h"

namespace {

constexpr size_t kTextBytes = 256;

HANDLE PageAdd(DlgSheetData* data, WORD templateId, const char* title, DLGPROC procedure) {
  PROPSHEETPAGEA page = {};
  page.dwSize = sizeof page;
  page.dwFlags = PSP_USETITLE;
  page.hInstance = g_extensionModule;
  page.pszTemplate = MAKEINTRESOURCEA(templateId);
  page.pfnDlgProc = procedure;
  page.pszTitle = title;
  // The page procedures read this back at WM_INITDIALOG through PageSheetDataStore.
  page.lParam = reinterpret_cast<LPARAM>(data);
  return reinterpret_cast<HANDLE>(
      data->Info.pfnComPropSheet(data->Info.hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEA, reinterpret_cast<LPARAM>(&page), 0));
}

HANDLE DocumentPageAdd(DlgSheetData* data, WORD templateId, UINT titleNumber, DLGPROC procedure) {
  char title[kTextBytes];
  getStrFromID(title, titleNumber);
  return PageAdd(data, templateId, title, procedure);
}

HANDLE DevicePageAdd(DlgSheetData* data, WORD templateId, UINT titleId, DLGPROC procedure) {
  char title[kTextBytes] = {};
  // LoadStringA writes at most sizeof title bytes, terminator included; if it loads nothing, the
  // zeroed buffer gives an empty title.
  LoadStringA(g_extensionModule, titleId, title, sizeof title);
  return PageAdd(data, templateId, title, procedure);
}

}  // namespace

void DocumentPagesAdd(DlgSheetData* data) {
  // The order of these calls is the order of the tabs: the Appearance test selects tab 1 to reach
  // its page.
  data->LabelPage.hPage = DocumentPageAdd(data, IDD_LABEL_PAGE, 130, LabelPageProc);
  data->AppearancePage.hPage = DocumentPageAdd(data, IDD_APPEARANCE_PAGE, 149, AppearancePageProc);
  data->LayoutPage.hPage = DocumentPageAdd(data, IDD_LAYOUT_PAGE, 164, LayoutPageProc);
  data->StatusPage.hPage = DocumentPageAdd(data, IDD_STATUS_PAGE, 177, StatusPageProc);
  data->AboutPage.hPage = DocumentPageAdd(data, IDD_ABOUT_PAGE, 213, AboutPageProc);
}

void DevicePagesAdd(DlgSheetData* data) {
  data->StatusPage.hPage = DevicePageAdd(data, IDD_STATUS_PAGE, IDS_EXT_STATUS, StatusPageProc);
  data->AboutPage.hPage = DevicePageAdd(data, IDD_ABOUT_PAGE, IDS_EXT_ABOUT, AboutPageProc);
}
