// The two exports keloui forwards the property-sheet callbacks to: KeloGetPrnExt for a
// document sheet, KeloGetPrn for a device sheet. The outcome of a call is left in the
// callback record's Result; the return value only says whether there was a record.
#include "extension_library.h"
#include "extension_settings_files.h"
#include "fendra_log.h"
#include "language_module.h"
#include "settings_mapping.h"
#include "sheet_pages.h"

namespace {

const WCHAR kSheetTitle[] = W("RZ-T300");

DlgSheetData* SheetData(const PROPSHEETUI_INFO* info) { return reinterpret_cast<DlgSheetData*>(info->UserData); }

ULONG_PTR DocumentInit(PPROPSHEETUI_INFO info) {
  DlgSheetData* data = SheetData(info);
  // A block without the record to edit cannot make a sheet.
  if (data == NULL || data->dmOutput == NULL) return 0;
  FendraLog("KeloGetPrnExt Kernel Mode\n");
  DocumentSettings* record = data->dmOutput;
  const SHORT copies = record->dmPublic.dmCopies;
  LoadLanguageModule();
  ExtensionSettingsLoad(record);
  FendraLog(" DlgSheetData->PrinterInfo.dmOutput.dmCopies = %d != %d", copies, record->dmPublic.dmCopies);
  // Copies always come from the record the host passed, never from the files.
  if (record->dmPublic.dmCopies != copies) record->dmPublic.dmCopies = copies;
  Dm2Dlg(data, record);
  data->Info = *info;
  DocumentPagesAdd(data);
  return 1;
}

ULONG_PTR DeviceInit(PPROPSHEETUI_INFO info) {
  DlgSheetData* data = SheetData(info);
  if (data == NULL) return 0;
  LoadLanguageModule();
  data->Info = *info;
  DevicePagesAdd(data);
  return 1;
}

ULONG_PTR InfoHeaderFill(LPARAM lParam, WORD flags) {
  auto* header = reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(lParam);
  if (header == NULL) return 0;
  header->Flags = flags;
  // The sheet service runs wide (keloui calls its W form), whatever the SDK declares for TCHAR.
  header->pTitle = reinterpret_cast<decltype(header->pTitle)>(const_cast<WCHAR*>(kSheetTitle));
  header->hWndParent = NULL;
  header->hInst = g_extensionModule;
  return 1;
}

// A set-result without its record reports nothing and saves nothing.
ULONG_PTR DocumentSetResult(PPROPSHEETUI_INFO info, LPARAM lParam) {
  const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam);
  DlgSheetData* data = SheetData(info);
  if (result == NULL || data == NULL || data->dmOutput == NULL) return 0;
  Dlg2Dm(data, data->dmOutput);
  FendraLog("PROPSHEETUI_REASON_SET_RESULT %d\n", static_cast<int>(result->Result));
  ExtensionSettingsSave(data->dmOutput);
  return static_cast<ULONG_PTR>(result->Result);
}

ULONG_PTR DeviceSetResult(LPARAM lParam) {
  const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam);
  return result != NULL ? static_cast<ULONG_PTR>(result->Result) : 0;
}

}  // namespace

extern "C" LONG WINAPI KeloGetPrnExt(PPROPSHEETUI_INFO info, LPARAM lParam) {
  if (info == NULL) return 0;
  FendraLog("KeloGetPrnExt start !Sheet Msg:%08x\n", static_cast<unsigned>(info->Reason));
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: info->Result = DocumentInit(info); break;
    case PROPSHEETUI_REASON_GET_INFO_HEADER: info->Result = InfoHeaderFill(lParam, PSUIHDRF_PROPTITLE | PSUIHDRF_NOAPPLYNOW); break;
    case PROPSHEETUI_REASON_DESTROY:
      ReleaseLanguageModule();
      info->Result = 1;
      break;
    case PROPSHEETUI_REASON_SET_RESULT: info->Result = DocumentSetResult(info, lParam); break;
    default: info->Result = 0; break;
  }
  return 1;
}

extern "C" LONG WINAPI KeloGetPrn(PPROPSHEETUI_INFO info, LPARAM lParam) {
  if (info == NULL) return E_FAIL;
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: info->Result = DeviceInit(info); break;
    case PROPSHEETUI_REASON_GET_INFO_HEADER: info->Result = InfoHeaderFill(lParam, PSUIHDRF_PROPTITLE); break;
    case PROPSHEETUI_REASON_DESTROY:
      ReleaseLanguageModule();
      info->Result = 1;
      break;
    case PROPSHEETUI_REASON_SET_RESULT: info->Result = DeviceSetResult(lParam); break;
    default: info->Result = 0; break;
  }
  return 1;
}
