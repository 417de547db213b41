/*
 * Loads the printer's configuration library and sends it the initialise event without user
 * interface. A load failure or a refusal is only logged to the debugger, never reported to the
 * caller. A library without the event export is skipped silently.
 */
#include "spooler/printer_event.h"

#include "spooler/driver_ui_library.h"
#include "text/utf.h"
#include "win32/debug.h"

namespace kelo::platform {

void PrinterEventInitialize(const std::u16string& printerName) {
  auto library = DriverUiLibrary::Load(printerName);
  if (!library) {
    OutputDebugStringA(("spooler: cannot load the configuration file of " + Utf8FromUtf16(printerName) + " (error " +
                        std::to_string(GetLastError()) + ")\n")
                           .c_str());
    return;
  }
  if (!library->printerEvent) return;
  // The driver callback takes a non-const name pointer, so it gets a copy rather than the caller's
  // string.
  std::u16string name = printerName;
  if (!library->printerEvent(name.data(), PRINTER_EVENT_INITIALIZE, PRINTER_EVENT_FLAG_NO_UI, 0)) {
    OutputDebugStringA(("spooler: DrvPrinterEvent refused to initialise " + Utf8FromUtf16(printerName) + "\n").c_str());
  }
}

}  // namespace kelo::platform
