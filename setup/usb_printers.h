// The installer's scan of the present USB printers of the model.
#pragma once

#include "log/module_log.h"
#include "win32.h"

#define USB_PRINTER_ENTRY_MAX 16
#define USB_PRINTER_TEXT_BYTES 128

typedef struct _UsbPrinterEntry {
  char portName[USB_PRINTER_TEXT_BYTES];    // the device's "PortName", e.g. "USB001"
  char deviceName[USB_PRINTER_TEXT_BYTES];  // its friendly name or device description
} UsbPrinterEntry;

static_assert(sizeof(UsbPrinterEntry) == 256);

// Fills `entries` (room for USB_PRINTER_ENTRY_MAX) with the present devices of
// `interfaceClass` whose printer node has an accepted name and whose port is not the port of
// one of the `localPrinters` (level 2) that works offline; returns how many. Names longer
// than 127 characters are cut to fit; a "PortName" beyond its 128 bytes cannot be read and
// skips its device. Every step is logged to `log`.
int FindUsbPrinters(ModuleLog* log, const PRINTER_INFO_2A* localPrinters, DWORD localPrinterCount, const GUID* interfaceClass,
                    UsbPrinterEntry* entries);
