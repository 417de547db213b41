// The exported PrinterProperties: the printer's properties pages, shown by its interface
// driver's own PrinterProperties, or else through the common property-sheet service with
// the driver's DrvDevicePropertySheets.
#include "spooler/driver_ui_library.h"
#include "spooler/printer_handle.h"
#include "spooler/spool_result.h"
#include "win32/errors.h"
#include "win32/spool.h"

using namespace kelo::platform;

extern "C" {

KELO_IMPORT BOOL WINAPI PrinterProperties(HWND hWnd, HANDLE hPrinter) {
  auto object = PrinterHandleGetPrinter(hPrinter);
  if (!object) return FALSE;
  auto library = DriverUiLibrary::Load(object->name);
  if (!library) return FALSE;
  if (library->printerProperties) return library->printerProperties(hWnd, hPrinter);
  if (!library->deviceSheets) return SpoolFail(ERROR_PROC_NOT_FOUND);
  std::u16string name = object->name;
  DEVICEPROPERTYHEADER header{sizeof header, 0, hPrinter, name.data()};
  DWORD result = CPSUI_CANCEL;
  if (CommonPropertySheetUIW(hWnd, library->deviceSheets, reinterpret_cast<LPARAM>(&header), &result) < 0) return FALSE;
  return result == CPSUI_OK;
}

}  // extern "C"
