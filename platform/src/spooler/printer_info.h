// The printer records of GetPrinter and EnumPrinters (levels 2, 4, 8 and 9), in either
// character width.
#pragma once

#include <cstddef>

#include "spooler/info_packer.h"
#include "spooler/printer_store.h"

namespace kelo::platform {

// Size of one record at a level, 0 for a level these calls do not give.
size_t PrinterInfoSize(DWORD level);

// Lays out one record at `offset` with what it points to.
void PrinterInfoFill(InfoPacker& packer, size_t offset, DWORD level, bool narrow, const PrinterRecord& printer, DWORD jobCount);

}  // namespace kelo::platform
