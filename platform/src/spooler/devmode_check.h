// Settings records a printer keeps as its defaults are the driver's: the spooler has the
// printer's interface driver convert and merge a record before it stores it, and asks it
// for the printer's first default record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win32/base.h"

namespace kelo::platform {

// `given` made what the printer's driver accepts: converted to the driver's record size
// when it has another (DrvConvertDevMode, CDM_CONVERT, over the driver's default), then
// merged by the driver (DocumentPropertiesW with DM_IN_BUFFER | DM_OUT_BUFFER).
// ERROR_SUCCESS with `checked`, or why the driver could not check it.
DWORD DevModeCheckByDriver(HANDLE printer, const std::u16string& printerName, const std::vector<uint8_t>& given,
                           std::vector<uint8_t>& checked);

// The driver's default record for the printer (DrvConvertDevMode, CDM_DRIVER_DEFAULT); empty
// when the driver gives none.
std::vector<uint8_t> DevModeDriverDefault(const std::u16string& printerName);

}  // namespace kelo::platform
