// Telling a printer's driver about the printer, through its configuration library's
// DrvPrinterEvent, as the spooler does after adding a printer.
#pragma once

#include <string>

namespace kelo::platform {

// Loads the driver's configuration library (from the driver directory) and, when it
// exports DrvPrinterEvent, calls it with the initialise event and no user interface. Runs in
// the calling process, without any lock held, since the driver calls back into the spooler.
void PrinterEventInitialize(const std::u16string& printerName, const std::u16string& configFile);

}  // namespace kelo::platform
