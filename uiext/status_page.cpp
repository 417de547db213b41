// The Status page: the printer's state as the maintenance client reads it, and the buttons
// that send a maintenance command. Every call returns the printer's current record, which the
// page shows; a call that brings none shows the unknown-status line and keeps the fields.
#include <stdio.h>

#include "extension_library.h"
#include "fendra_log.h"
#include "keloext_ids.h"
#include "language_module.h"
#include "page_procedures.h"
#include "page_protocol.h"
#include "status_texts.h"

namespace {

constexpr PageText kTexts[] = {
    {IDC_STATUS_GROUP, 177},     {IDC_STATUS_QUEUE_TEXT, 173},   {IDC_STATUS_PRINTER_TEXT, 174}, {IDC_STATUS_PAPER_TEXT, 172},
    {IDC_STATUS_INK_GROUP, 178}, {IDC_STATUS_MEMORY_GROUP, 179}, {IDC_STATUS_REFRESH, 175},      {IDC_STATUS_CLEAN, 176},
};

void NumberSet(HWND page, int control, DWORD value) {
  char text[16];
  snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
  SetDlgItemTextA(page, control, text);
}

void RecordShow(HWND page, const PrinterStatusRecord& record) {
  PageTextSet(page, IDC_STATUS_PRINTER_VALUE, PrintStatusTextNumber(record.PrintStatus));
  NumberSet(page, IDC_STATUS_QUEUE_VALUE, record.QueueCount);
  PageTextSet(page, IDC_STATUS_PAPER_VALUE, PaperStatusTextNumber(record.PaperStatus));
  const UINT ink = InkTextNumber(record.InkRemaining);
  if (ink != 0) {
    PageTextSet(page, IDC_STATUS_INK_VALUE, ink);
  } else {
    NumberSet(page, IDC_STATUS_INK_VALUE, record.InkRemaining);
  }
  NumberSet(page, IDC_STATUS_MAGENTA_VALUE, record.MagentaLevel);
  NumberSet(page, IDC_STATUS_YELLOW_VALUE, record.YellowLevel);
  NumberSet(page, IDC_STATUS_MEMORY_VALUE, record.FreeMemory >> 20);
}

// Shows the reply of a call: its record, or the unknown-status line.
void ReplyShow(HWND page, BOOL called, const StatusReply& reply) {
  if (called && reply.ComStatus > 0) {
    RecordShow(page, reply.Status);
    SetDlgItemTextA(page, IDC_STATUS_LINE, "");
  } else {
    PageTextSet(page, IDC_STATUS_LINE, kStatusUnknownTextNumber);
  }
}

// The call of a button; FALSE for a control that is not one of the six buttons.
bool ButtonCall(int control, HANDLE printer, StatusReply* reply, BOOL* called) {
  switch (control) {
    case IDC_STATUS_REFRESH: *called = g_maintenance.GetPrinterStatus(printer, reply); return true;
    case IDC_STATUS_CLEAN: *called = g_maintenance.PrnHeadClening(printer, CLEAN_ARGUMENT_DEFAULT, reply); return true;
    case IDC_STATUS_CARTRIDGE_ON: *called = g_maintenance.ChangeCartridge(printer, CARTRIDGE_ON, reply); return true;
    case IDC_STATUS_CARTRIDGE_OFF: *called = g_maintenance.ChangeCartridge(printer, CARTRIDGE_OFF, reply); return true;
    case IDC_STATUS_CHECK: *called = g_maintenance.CheckStatus(printer, reply); return true;
    case IDC_STATUS_EJECT: *called = g_maintenance.EjectPaper(printer, reply); return true;
    default: return false;
  }
}

void Initialise(HWND page, LPARAM lParam) {
  PageTextsSet(page, kTexts);
  const DlgSheetData* data = PageSheetDataStore(page, lParam);
  StatusReply reply = {};
  const BOOL called = data != NULL && g_maintenance.GetPrinterStatus(data->hPrinter, &reply);
  ReplyShow(page, called, reply);
}

}  // namespace

INT_PTR CALLBACK StatusPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: Initialise(page, lParam); return TRUE;
    case WM_COMMAND: {
      const DlgSheetData* data = PageSheetData(page);
      if (HIWORD(wParam) != BN_CLICKED || data == NULL) return FALSE;
      StatusReply reply = {};
      BOOL called = FALSE;
      if (!ButtonCall(LOWORD(wParam), data->hPrinter, &reply, &called)) return FALSE;
      ReplyShow(page, called, reply);
      return TRUE;
    }
    case WM_NOTIFY: return PlainPageNotify(page, reinterpret_cast<const NMHDR*>(lParam), &DlgSheetData::StatusPage);
    default: return FALSE;
  }
}
