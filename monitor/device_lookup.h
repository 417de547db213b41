// Finding the maker's USB printer behind a spooler port ("USB" + its number).
#pragma once

#include "win32.h"

// The maker's name that starts the "Port Description" of its printers' interfaces.
#define PRINTER_MAKER_NAME W("Veltrane")

// Opens the printer device of the port for overlapped reading and writing, looking it up
// afresh; INVALID_HANDLE_VALUE when no device of the maker is on that port or it cannot be opened.
HANDLE OpenPrinterDevice(LPCWSTR portName);
