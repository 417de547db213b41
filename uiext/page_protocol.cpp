/*
 * Implements the steps every page shares. A page keeps the sheet's block in its DWLP_USER slot at
 * WM_INITDIALOG and reads it back on each later message. PSN_APPLY goes through PageApply, which
 * sets the page's Applied flag before asking the host for the set-result. The Status and About
 * pages answer their notifications through PlainPageNotify, which picks their state with a pointer
 * to member.
 */
#include "page_protocol.h"

#include "fendra_log.h"
#include "language_module.h"

namespace {

// Size of the buffer that getStrFromID fills in PageTextSet.
constexpr size_t kTextBytes = 256;

}  // namespace

DlgSheetData* PageSheetDataStore(HWND page, LPARAM initParam) {
  const auto* description = reinterpret_cast<const PROPSHEETPAGEA*>(initParam);
  // A null description stores a null block, so PageSheetData returns null afterwards and the
  // handlers that check for it decline the message.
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

INT_PTR PageApplyAnswer(HWND page, const DlgSheetData* data, HANDLE hPage, ULONGLONG* applied, BOOL unchanged) {
  PageApply(page, data, hPage, applied, unchanged);
  // DWLP_MSGRESULT carries the notification's answer, and the TRUE returned tells the dialog
  // manager to use it.
  SetWindowLongPtrA(page, DWLP_MSGRESULT, PSNRET_NOERROR);
  return TRUE;
}

void PageTextSet(HWND window, int control, UINT number) {
  char text[kTextBytes];
  getStrFromID(text, number);
  SetDlgItemTextA(window, control, text);
}

void PageChanged(HWND page) { SendMessageA(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0); }

// `state` selects the page's PlainPageState inside the block, so Status and About can share this
// handler; StatusPageProc passes &DlgSheetData::StatusPage.
INT_PTR PlainPageNotify(HWND page, const NMHDR* header, PlainPageState DlgSheetData::*state) {
  FendraLog("Notify :%d\n", static_cast<int>(header->code));
  DlgSheetData* data = PageSheetData(page);
  switch (header->code) {
    case PSN_APPLY:
      // Before WM_INITDIALOG has stored a block there is nothing to apply, and FALSE leaves the
      // notification to default handling.
      if (data == NULL) return FALSE;
      return PageApplyAnswer(page, data, (data->*state).hPage, &(data->*state).Applied, FALSE);
    case PSN_KILLACTIVE: return TRUE;
    default: return FALSE;
  }
}
