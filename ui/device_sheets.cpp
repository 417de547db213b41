// DrvDevicePropertySheets: the printer properties sheet, handed to the extension with the
// printer's settings merged into the block's own record.
#include "settings/merge_settings.h"
#include "sheet_setup.h"
#include "ui_library.h"

namespace {

DlgSheetData* SheetSetUp(const void* headerBytes) {
  const DEVICEPROPERTYHEADER* header = static_cast<const DEVICEPROPERTYHEADER*>(headerBytes);
  // No caller record is passed and the printer's stored values are read, so the sheet starts from
  // the printer's own settings.
  PrinterContext* context = CreatePrinterContext(header->hPrinter, NULL, NULL, PRINTER_CONTEXT_READ_VALUES);
  if (context == NULL) return NULL;
  DlgSheetData* data = SheetDataCreate(context, header->pszPrinterName);
  if (data == NULL) return NULL;
  // The merged settings land in the block's Scratch record, which is both pdmOut and dmOutput,
  // while pdmIn keeps the context's record as the input.
  MergeSettings(header->hPrinter, context->model, &context->settings.dmPublic, &data->Scratch);
  data->pdmIn = &context->settings.dmPublic;
  data->pdmOut = &data->Scratch.dmPublic;
  data->dmOutput = &data->Scratch;
  return data;
}

}  // namespace

extern "C" LONG WINAPI DrvDevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
  // The header travels in lParamInit; without it no sheet can be set up.
  const DEVICEPROPERTYHEADER* header = pPSUIInfo != NULL ? reinterpret_cast<const DEVICEPROPERTYHEADER*>(pPSUIInfo->lParamInit) : NULL;
  if (header == NULL) {
    SetLastError(ERROR_INVALID_DATA);
    return -1;
  }
  // SheetSetUp is handed to SheetDispatch together with the extension's entry point for printer
  // sheets.
  return SheetDispatch(pPSUIInfo, lParam, header, header->pszPrinterName, SheetSetUp, g_uiLibrary.KeloGetPrn);
}
