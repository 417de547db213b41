// The Appearance page as far as the sheet needs it: it keeps the
// sheet's block and, when applied, reports so with the apply protocol, so that the values
// Dm2Dlg read from the record go back through Dlg2Dm unchanged.
#include "page_procedures.h"
#include "page_protocol.h"

namespace {

template <typename State>
INT_PTR SettingsPageMessage(State DlgSheetData::*state, HWND page, UINT message, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    PageSheetDataStore(page, lParam);
    return TRUE;
  }
  if (message != WM_NOTIFY || reinterpret_cast<const NMHDR*>(lParam)->code != PSN_APPLY) return FALSE;
  DlgSheetData* data = PageSheetData(page);
  if (data == NULL) return FALSE;
  PageApply(page, data, (data->*state).hPage, &(data->*state).Applied, TRUE);
  SetWindowLongPtrA(page, DWLP_MSGRESULT, PSNRET_NOERROR);
  return TRUE;
}

}  // namespace

INT_PTR CALLBACK AppearancePageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  return SettingsPageMessage(&DlgSheetData::AppearancePage, page, message, lParam);
}
