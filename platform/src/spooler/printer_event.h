// Telling a printer's driver about the printer, through its configuration library's
// DrvPrinterEvent, as the spooler does after adding a printer.
#pragma once

#include <string>

namespace kelo::platform {

// Loads the printer's interface driver (its driver's configuration file) and, when it
// exports DrvPrinterEvent, calls it with the initialise event and no user interface. Runs in
// the calling process, without any lock held, since the driver calls back into the spooler.
void PrinterEventInitialize(const std::u16string& printerName);

}  // namespace kelo::platform
