#include "page_protocol.h"

#include "fendra_log.h"

DlgSheetData* PageSheetDataStore(HWND page, LPARAM initParam) {
  const auto* description = reinterpret_cast<const PROPSHEETPAGEA*>(initParam);
  auto* data = description != NULL ? reinterpret_cast<DlgSheetData*>(description->lParam) : NULL;
  SetWindowLongPtrA(page, DWLP_USER, reinterpret_cast<LONG_PTR>(data));
  return data;
}

DlgSheetData* PageSheetData(HWND page) { return reinterpret_cast<DlgSheetData*>(GetWindowLongPtrA(page, DWLP_USER)); }

void PageApply(HWND page, const DlgSheetData* data, HANDLE hPage, ULONGLONG* applied, BOOL unchanged) {
  if (unchanged) SendMessageA(GetParent(page), PSM_UNCHANGED, reinterpret_cast<WPARAM>(page), 0);
  *applied = 1;
  data->Info.pfnComPropSheet(data->Info.hComPropSheet, CPSFUNC_SET_RESULT, reinterpret_cast<LPARAM>(hPage), 1);
}

void PageChanged(HWND page) { SendMessageA(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0); }

INT_PTR PlainPageNotify(HWND page, const NMHDR* header, PlainPageState DlgSheetData::*state) {
  FendraLog("Notify :%d\n", static_cast<int>(header->code));
  DlgSheetData* data = PageSheetData(page);
  switch (header->code) {
    case PSN_APPLY:
      if (data == NULL) return FALSE;
      PageApply(page, data, (data->*state).hPage, &(data->*state).Applied, FALSE);
      SetWindowLongPtrA(page, DWLP_MSGRESULT, PSNRET_NOERROR);
      return TRUE;
    case PSN_KILLACTIVE: return TRUE;
    default: return FALSE;
  }
}
