// A printer's interface driver: the configuration file of the printer's installed driver,
// loaded from the driver directory for the length of one call, as the spooler and the
// application side of winspool load it on Windows.
#pragma once

#include <memory>
#include <string>

#include "win32/compstui.h"
#include "win32/driver_ui.h"

namespace kelo::platform {

class DriverUiLibrary {
 public:
  using DocumentSheetsProc = LONG(WINAPI*)(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);
  using DeviceCapabilitiesProc = DWORD(WINAPI*)(HANDLE hPrinter, PWSTR pDeviceName, WORD iDevCap, PVOID pvOutput, PDEVMODEW pDevMode);
  using ConvertDevModeProc = BOOL(WINAPI*)(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut, PLONG pcbNeeded, DWORD fMode);
  using DevQueryPrintExProc = BOOL(WINAPI*)(PDEVQUERYPRINT_INFO pDQPInfo);
  using PrinterPropertiesProc = BOOL(WINAPI*)(HWND hWnd, HANDLE hPrinter);

  // Loads the interface driver of the printer named `printerName`; null with the last error
  // set when the printer, its driver or the library cannot be found or loaded.
  static std::unique_ptr<DriverUiLibrary> Load(const std::u16string& printerName);
  ~DriverUiLibrary();
  DriverUiLibrary(const DriverUiLibrary&) = delete;
  DriverUiLibrary& operator=(const DriverUiLibrary&) = delete;

  // The entry points the library exports; null for one it lacks.
  DocumentSheetsProc documentSheets = nullptr;
  DocumentSheetsProc deviceSheets = nullptr;
  DeviceCapabilitiesProc deviceCapabilities = nullptr;
  ConvertDevModeProc convertDevMode = nullptr;
  DevQueryPrintExProc devQueryPrintEx = nullptr;
  PrinterPropertiesProc printerProperties = nullptr;

 private:
  explicit DriverUiLibrary(HMODULE module);
  HMODULE module_;
};

}  // namespace kelo::platform
