// What every page of the extension does the same way: finding the sheet's block from its
// window, telling the sheet that a value changed, and reporting that it was applied.
#pragma once

#include "sheet/dlg_sheet_data.h"

// At WM_INITDIALOG: keeps the block the page description carries in the window's user data
// and returns it.
DlgSheetData* PageSheetDataStore(HWND page, LPARAM initParam);
// The block kept at WM_INITDIALOG; null before it.
DlgSheetData* PageSheetData(HWND page);

// The apply protocol at PSN_APPLY: PSM_UNCHANGED to the sheet when `unchanged` (the pages that
// edit settings), the page's `Applied` set, and CPSFUNC_SET_RESULT with its handle and 1,
// which makes the host save the settings of every page applied so far.
void PageApply(HWND page, const DlgSheetData* data, HANDLE hPage, ULONGLONG* applied, BOOL unchanged);

// PSN_APPLY answered with the apply protocol and PSNRET_NOERROR; TRUE for the dialog procedure.
INT_PTR PageApplyAnswer(HWND page, const DlgSheetData* data, HANDLE hPage, ULONGLONG* applied, BOOL unchanged);

// A control and the number of its text (getStrFromID).
struct PageText {
  int control;
  UINT number;
};

// Replaces the control's text by the text of `number`.
void PageTextSet(HWND window, int control, UINT number);

template <size_t N>
void PageTextsSet(HWND window, const PageText (&texts)[N]) {
  for (const PageText& text : texts) PageTextSet(window, text.control, text.number);
}

// A control changed a stored value: enables the sheet's Apply button.
void PageChanged(HWND page);

// The notifications the pages without settings answer: PSN_APPLY with the apply protocol,
// PSN_KILLACTIVE letting the user leave. Logs every notification as the pages do.
INT_PTR PlainPageNotify(HWND page, const NMHDR* header, PlainPageState DlgSheetData::*state);
