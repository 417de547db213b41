/*
 * Keeps one DlgSheetData block per sheet, holding the printer context from set-up until the
 * destroy call. SheetDispatch creates the block on the init reason, finds it through UserData on
 * later calls, and frees it after the extension has handled the destroy call.
 */
#include "sheet_setup.h"

#include <stdlib.h>

DlgSheetData* SheetDataCreate(PrinterContext* context, LPWSTR printerName) {
  DlgSheetData* data = static_cast<DlgSheetData*>(calloc(1, sizeof(DlgSheetData)));
  if (data == NULL) {
    // Destroyed here so that a caller whose set-up fails has nothing left to free.
    DestroyPrinterContext(context);
    return NULL;
  }
  data->hPrinter = context->hPrinter;
  // These point into the context's model, so they stay valid only until SheetDataDestroy.
  data->BuiltinForms = &context->model->forms;
  data->MaxPaperSize = &context->model->maxWidth;
  data->HostContext = context;
  data->PrinterName = printerName;
  return data;
}

void SheetDataDestroy(DlgSheetData* data) {
  DestroyPrinterContext(data->HostContext);
  free(data);
}

LONG SheetDispatch(PPROPSHEETUI_INFO info, LPARAM lParam, const void* header, LPWSTR printerName, SheetSetUpRoutine setUp,
                   PFNPROPSHEETUI extension) {
  DlgSheetData* data = NULL;
  if (info->Reason == PROPSHEETUI_REASON_INIT) {
    data = setUp(header);
    if (data != NULL) info->UserData = reinterpret_cast<ULONG_PTR>(data);
  } else {
    data = reinterpret_cast<DlgSheetData*>(info->UserData);
    if (data != NULL) data->PrinterName = printerName;
  }
  if (data == NULL) {
    SetLastError(ERROR_INVALID_DATA);
    return -1;
  }
  const LONG result = extension(info, lParam);
  // Freed only after the extension's own destroy call, which may still read the block.
  if (info->Reason == PROPSHEETUI_REASON_DESTROY) {
    SheetDataDestroy(data);
    info->UserData = 0;
  }
  return result;
}
