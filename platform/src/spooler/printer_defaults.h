// A printer's default settings records, kept as Windows keeps them: the printer's own
// ("Default DevMode" in its key, GetPrinter level 8) and the user's own (a value named after
// the printer under HKCU\Printers\DevModePerUser, level 9). Level 2 shows the user's when
// there is one, else the printer's.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "registry/registry_tree.h"
#include "spooler/printer_handle.h"

namespace kelo::platform {

// The user's record for the printer; empty when there is none or it is not whole.
std::vector<uint8_t> PrinterUserDevModeRead(RegistryTree& tree, std::u16string_view printer);
// Stores the user's record; an empty one removes it. False when the key cannot be made.
bool PrinterUserDevModeWrite(RegistryTree& tree, std::u16string_view printer, const std::vector<uint8_t>& devMode);

// The record a document on the printer starts from: the user's, else the printer's; empty
// when it has neither or cannot be read.
std::vector<uint8_t> PrinterDefaultDevModeRead(const PrinterHandleObject& printer);

}  // namespace kelo::platform
