// The tests' stand-in for keloext: the two sheet functions with the property-sheet callback
// contract. Each reports "keloext: <function> <reason>" to the debugger output, keeps what the
// host's block held at set-up, and shows one page so that a sheet opens. Built once with both
// functions and once with the document function alone.
#include <cstdio>
#include <cstring>

#include "test_extension.h"
#include "win32.h"

namespace {

// Set once at process attach; the page template and the sheet header both name it, so the sheet
// takes its page and title resources from this library.
HINSTANCE module = nullptr;
// Overwritten at each set-up call, so after several sheets it holds only the latest one.
TestExtensionSheet lastSheet;

// The text is cut at 63 characters, and the reason is printed as its number: reason 2 gives
// "keloext: KeloGetPrn 2".
void Report(const char* function, WORD reason) {
  char text[64];
  std::snprintf(text, sizeof text, "keloext: %s %u", function, static_cast<unsigned>(reason));
  OutputDebugStringA(text);
}

// Returning TRUE only for WM_INITDIALOG lets the dialog manager set the default focus; every other
// message gets default handling.
INT_PTR CALLBACK PageProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

void SheetRemember(const DlgSheetData* data) {
  // Starts from defaults, so fields the new block leaves unset, such as the paper sizes when
  // MaxPaperSize is null, do not keep an earlier sheet's values.
  lastSheet = TestExtensionSheet{};
  lastSheet.seen = true;
  lastSheet.block = data;
  const BYTE* bytes = reinterpret_cast<const BYTE*>(data);
  lastSheet.extensionPartZero = true;
  // True only when every byte in front of hPrinter is zero. It runs before the set-up case writes
  // Info and the page handle, so it sees the block as the host handed it over.
  for (size_t i = 0; i < offsetof(DlgSheetData, hPrinter); ++i) lastSheet.extensionPartZero &= bytes[i] == 0;
  lastSheet.hPrinter = data->hPrinter;
  lastSheet.builtinFormCount = data->BuiltinForms != nullptr ? data->BuiltinForms->count : 0;
  if (data->MaxPaperSize != nullptr) {
    lastSheet.maxWidth = data->MaxPaperSize[0];
    lastSheet.maxLength = data->MaxPaperSize[1];
  }
  lastSheet.pdmIn = data->pdmIn;
  lastSheet.pdmOut = data->pdmOut;
  lastSheet.dmOutput = data->dmOutput;
  // A copy, so the tests still see what the host passed even after the host's object changes.
  if (data->dmOutput != nullptr) lastSheet.output = *data->dmOutput;
  lastSheet.hostContextSet = data->HostContext != nullptr;
  if (data->PrinterName != nullptr) lastSheet.printerName = data->PrinterName;
}

LONG SheetFunction(const char* function, PPROPSHEETUI_INFO info, LPARAM lParam) {
  // No info means no report and a zero return.
  if (info == nullptr) return 0;
  Report(function, info->Reason);
  auto* data = reinterpret_cast<DlgSheetData*>(info->UserData);
  // Every reason answers 1 unless the result case below replaces it.
  info->Result = 1;
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      SheetRemember(data);
      data->Info = *info;
      PROPSHEETPAGEA page{};
      page.dwSize = sizeof page;
      page.dwFlags = PSP_USETITLE;
      page.hInstance = module;
      page.pszTemplate = MAKEINTRESOURCEA(TEST_EXTENSION_PAGE);
      page.pszTitle = "Status";
      page.pfnDlgProc = PageProc;
      page.lParam = reinterpret_cast<LPARAM>(data);
      // The value the host's function returns for the added page is kept as the page's handle in
      // the block.
      data->StatusPage.hPage = reinterpret_cast<HANDLE>(
          info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEA, reinterpret_cast<LPARAM>(&page), 0));
      break;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* header = reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(lParam);
      header->Flags = PSUIHDRF_PROPTITLE;
      header->pTitle = const_cast<LPWSTR>(TEST_EXTENSION_TITLE);
      header->hInst = module;
      break;
    }
    case PROPSHEETUI_REASON_SET_RESULT:
      info->Result = static_cast<ULONG_PTR>(reinterpret_cast<const SETRESULT_INFO*>(lParam)->Result);
      break;
    default: break;
  }
  return 1;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) module = instance;
  return TRUE;
}

extern "C" LONG WINAPI KeloGetPrnExt(PPROPSHEETUI_INFO info, LPARAM lParam) { return SheetFunction("KeloGetPrnExt", info, lParam); }

#ifndef TEST_EXTENSION_DOCUMENT_ONLY
extern "C" LONG WINAPI KeloGetPrn(PPROPSHEETUI_INFO info, LPARAM lParam) { return SheetFunction("KeloGetPrn", info, lParam); }
#endif

// Gives the same address on every call; read it after a sheet has been set up.
extern "C" const TestExtensionSheet* TestExtensionLastSheet(void) { return &lastSheet; }
