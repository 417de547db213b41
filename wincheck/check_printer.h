// A print queue for the maintenance client to name: Wine's spooler keeps queues without a
// printer behind them, which is all the client needs (the queue's port name).
#pragma once

#include "win32.h"

namespace kelo::wincheck {

// Adds the queue `printerName` on `portName` with a driver named after it whose files are
// `driverFile` (the spooler under Wine never loads them here), and opens it; NULL when any
// step fails (printed).
HANDLE CheckPrinterAdd(const wchar_t* printerName, const wchar_t* portName, const wchar_t* driverFile);

}  // namespace kelo::wincheck
