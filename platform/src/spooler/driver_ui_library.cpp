/*
 * Loads the configuration file of a printer's installed driver as a module and looks up its
 * interface entry points. Load resolves the printer to its driver's configuration file name inside
 * one database read. It then loads the file from the "3" folder and wraps the module, and the
 * constructor fills each entry-point member, leaving null for any export the module lacks. The
 * module is freed when the object is destroyed, so entry points must not be called after that.
 */
#include "spooler/driver_ui_library.h"

#include "spooler/driver_store.h"
#include "spooler/print_database.h"
#include "spooler/printer_store.h"
#include "win32/errors.h"
#include "win32/modules.h"

namespace kelo::platform {
namespace {

template <typename F>
F ExportFind(HMODULE module, const char* name) {
  // The address passes through a generic function-pointer type on its way to the specific PFN
  // type.
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

std::unique_ptr<DriverUiLibrary> DriverUiLibrary::Load(const std::u16string& printerName) {
  std::u16string configFile;
  // Only the file name leaves the read. Loading the library happens after the database read has
  // ended.
  const DWORD error = PrintDatabaseRead([&](RegistryTree& tree) -> DWORD {
    RegistryKey* key = PrinterKeyFind(tree, printerName);
    if (!key) return ERROR_INVALID_PRINTER_NAME;
    auto driver = DriverFind(tree, PrinterRead(*key).driver);
    // A printer whose driver is missing, or has no configuration file, gets
    // ERROR_UNKNOWN_PRINTER_DRIVER.
    if (!driver || driver->configFile.empty()) return ERROR_UNKNOWN_PRINTER_DRIVER;
    configFile = driver->configFile;
    return ERROR_SUCCESS;
  });
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return nullptr;
  }
  const std::u16string path = DriverFilePath(configFile);
  HMODULE module = LoadLibraryW(path.c_str());
  // On a failed load, the last error is whatever LoadLibraryW set.
  if (!module) return nullptr;
  return std::unique_ptr<DriverUiLibrary>(new DriverUiLibrary(module));
}

DriverUiLibrary::DriverUiLibrary(HMODULE module) : module_(module) {
  documentSheets = ExportFind<PFN_DrvDocumentPropertySheets>(module, "DrvDocumentPropertySheets");
  deviceSheets = ExportFind<PFN_DrvDevicePropertySheets>(module, "DrvDevicePropertySheets");
  deviceCapabilities = ExportFind<PFN_DrvDeviceCapabilities>(module, "DrvDeviceCapabilities");
  convertDevMode = ExportFind<PFN_DrvConvertDevMode>(module, "DrvConvertDevMode");
  devQueryPrintEx = ExportFind<PFN_DevQueryPrintEx>(module, "DevQueryPrintEx");
  printerProperties = ExportFind<PFN_PrinterProperties>(module, "PrinterProperties");
  printerEvent = ExportFind<PFN_DrvPrinterEvent>(module, "DrvPrinterEvent");
  // GetProcAddress sets the last error for each missing export. This clears it, so a successful
  // Load reports no error.
  SetLastError(ERROR_SUCCESS);
}

// Frees the module, after which every entry-point member is a dangling pointer.
DriverUiLibrary::~DriverUiLibrary() { FreeLibrary(module_); }

}  // namespace kelo::platform
