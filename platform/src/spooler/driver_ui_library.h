// A printer's interface driver: the configuration file of the printer's installed driver,
// loaded from the driver directory for the length of one call, as the spooler and the
// application side of winspool load it on Windows.
#pragma once

#include <memory>
#include <string>

#include "win32/printer_interface.h"

namespace kelo::platform {

class DriverUiLibrary {
 public:
  // Loads the interface driver of the printer named `printerName`; null with the last error
  // set when the printer, its driver or the library cannot be found or loaded.
  static std::unique_ptr<DriverUiLibrary> Load(const std::u16string& printerName);
  ~DriverUiLibrary();
  DriverUiLibrary(const DriverUiLibrary&) = delete;
  DriverUiLibrary& operator=(const DriverUiLibrary&) = delete;

  // The entry points the library exports; null for one it lacks.
  PFN_DrvDocumentPropertySheets documentSheets = nullptr;
  PFN_DrvDevicePropertySheets deviceSheets = nullptr;
  PFN_DrvDeviceCapabilities deviceCapabilities = nullptr;
  PFN_DrvConvertDevMode convertDevMode = nullptr;
  PFN_DevQueryPrintEx devQueryPrintEx = nullptr;
  PFN_PrinterProperties printerProperties = nullptr;
  PFN_DrvPrinterEvent printerEvent = nullptr;

 private:
  explicit DriverUiLibrary(HMODULE module);
  HMODULE module_;
};

}  // namespace kelo::platform
