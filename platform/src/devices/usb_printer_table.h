// The machine's table of registered USB printers, kept in the registry with the Windows
// entries of each printer, so that both change in one step for every process.
#pragma once

#include <string_view>
#include <vector>

#include "devices/usb_printer_record.h"
#include "win32/base.h"

namespace kelo::platform {

// Adds a valid record, replacing the printer with the same serial and all its entries.
// ERROR_ALREADY_EXISTS when another printer would get the same printer node name.
LSTATUS UsbPrinterTableRegister(const UsbPrinterRecord& record);

// Removes the printer with this (normal) serial and all its entries; ERROR_FILE_NOT_FOUND
// when there is none.
LSTATUS UsbPrinterTableUnregister(std::u16string_view serial);

// Every printer whose entry is intact, in device instance order.
LSTATUS UsbPrinterTableList(std::vector<UsbPrinterRecord>& records);

}  // namespace kelo::platform
