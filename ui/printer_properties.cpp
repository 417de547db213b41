// PrinterProperties: the printer properties sheet run through the common property-sheet
// service, for callers of the older entry point.
#include <stdlib.h>

#include "win32.h"

namespace {

typedef LONG(WINAPI* CommonPropertySheetUIProc)(HWND, PFNPROPSHEETUI, LPARAM, LPDWORD);

// The printer's level-4 information (its name), or NULL; freed by the caller.
PRINTER_INFO_4W* PrinterInfoGet(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 4, NULL, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_4W)) return NULL;
  PRINTER_INFO_4W* info = static_cast<PRINTER_INFO_4W*>(calloc(1, needed));
  if (info != NULL && !GetPrinterW(printer, 4, reinterpret_cast<LPBYTE>(info), needed, &needed)) {
    free(info);
    return NULL;
  }
  return info;
}

DWORD SheetsRun(HWND window, DEVICEPROPERTYHEADER* header) {
  DWORD result = CPSUI_CANCEL;
  HMODULE compstui = LoadLibraryW(W("compstui.dll"));
  if (compstui == NULL) return result;
  auto run = reinterpret_cast<CommonPropertySheetUIProc>(reinterpret_cast<void (*)()>(GetProcAddress(compstui, "CommonPropertySheetUIW")));
  if (run != NULL) run(window, DrvDevicePropertySheets, reinterpret_cast<LPARAM>(header), &result);
  FreeLibrary(compstui);
  return result;
}

}  // namespace

extern "C" BOOL WINAPI PrinterProperties(HWND hWnd, HANDLE hPrinter) {
  PRINTER_INFO_4W* info = PrinterInfoGet(hPrinter);
  DEVICEPROPERTYHEADER header = {sizeof(DEVICEPROPERTYHEADER), 0, hPrinter, info != NULL ? info->pPrinterName : NULL};
  const DWORD result = SheetsRun(hWnd, &header);
  free(info);
  return result == CPSUI_OK ? TRUE : FALSE;
}
