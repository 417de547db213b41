// DrvDocumentPropertySheets: the document settings sheet, handed to the extension with merged
// settings, and the page-less call through which applications get the record's size and
// merged settings.
#include "settings/merge_settings.h"
#include "sheet_setup.h"
#include "ui_library.h"

namespace {

constexpr LONG kFailed = -1;
constexpr LONG kDone = 1;

// The caller's output record when it holds a whole record, else none.
DocumentSettings* OutputRecord(const DOCUMENTPROPERTYHEADER* header) {
  if (header->pdmOut == NULL || header->cbOut < SETTINGS_SIZE) return NULL;
  return static_cast<DocumentSettings*>(static_cast<void*>(header->pdmOut));
}

// The pages edit the caller's output record, or the block's own when there is none; either
// holds merged settings before any page is shown.
DlgSheetData* SheetSetUp(const void* headerBytes) {
  const DOCUMENTPROPERTYHEADER* header = static_cast<const DOCUMENTPROPERTYHEADER*>(headerBytes);
  PrinterContext* context = CreatePrinterContext(header->hPrinter, header->pdmIn, NULL, 0);
  if (context == NULL) return NULL;
  DlgSheetData* data = SheetDataCreate(context, header->pszPrinterName);
  if (data == NULL) return NULL;
  DocumentSettings* output = OutputRecord(header);
  data->dmOutput = output != NULL ? output : &data->Scratch;
  const DEVMODEW* input = header->pdmIn != NULL ? header->pdmIn : &context->settings.dmPublic;
  MergeSettings(header->hPrinter, context->model, input, data->dmOutput);
  data->pdmIn = header->pdmIn;
  data->pdmOut = output != NULL ? header->pdmOut : NULL;
  return data;
}

// The page-less call: the record's size, or merged settings in the caller's output.
LONG PagelessCall(DOCUMENTPROPERTYHEADER* header) {
  if (header == NULL) return kFailed;
  if (header->fMode == 0 || header->pdmOut == NULL) {
    header->cbOut = SETTINGS_SIZE;
    return SETTINGS_SIZE;
  }
  if ((header->fMode & (DM_UPDATE | DM_COPY)) == 0 || (header->fMode & DM_NOPERMISSION) != 0) return kDone;
  DocumentSettings* output = OutputRecord(header);
  if (output == NULL) return kFailed;
  PrinterContext* context = CreatePrinterContext(header->hPrinter, header->pdmIn, NULL, 0);
  if (context == NULL) return kFailed;
  const DEVMODEW* input = header->pdmIn != NULL ? header->pdmIn : &context->settings.dmPublic;
  MergeSettings(header->hPrinter, context->model, input, output);
  DestroyPrinterContext(context);
  return kDone;
}

}  // namespace

extern "C" LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
  if (pPSUIInfo == NULL) return PagelessCall(reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam));
  const DOCUMENTPROPERTYHEADER* header = reinterpret_cast<const DOCUMENTPROPERTYHEADER*>(pPSUIInfo->lParamInit);
  if (header == NULL) {
    SetLastError(ERROR_INVALID_DATA);
    return kFailed;
  }
  return SheetDispatch(pPSUIInfo, lParam, header, header->pszPrinterName, SheetSetUp, g_uiLibrary.KeloGetPrnExt);
}
