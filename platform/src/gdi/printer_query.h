// What a device context needs to know of its printer from the spooler.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "win32/base.h"

namespace kelo::platform {

// The path of the printer's graphics driver (level-2 driver information); nothing, with the
// spooler's last error, when it cannot be read.
std::optional<std::u16string> PrinterDriverPath(HANDLE printer);

// A copy of the printer's own settings record, public and private part; empty when the
// printer has none.
std::vector<BYTE> PrinterDefaultSettings(HANDLE printer);

}  // namespace kelo::platform
