// Installing a printer driver package on the present devices of a hardware id, as
// UpdateDriverForPlugAndPlayDevices does: the INF read and checked, the package staged in the
// driver store, its files copied, its monitor and driver registered and a print queue made
// on each device's port.
#pragma once

#include <string_view>

#include "win32/base.h"

namespace kelo::platform {

// ERROR_SUCCESS, with *rebootNeeded when a file in use is replaced at the next start; else
// the error, told on the debugger output. Nothing is changed when no present device has the
// hardware id or the INF is refused. Without INSTALLFLAG_FORCE a device whose installed
// package is not older is left as it is (ERROR_NO_MORE_ITEMS when that is every device);
// INSTALLFLAG_READONLY copies no file.
DWORD DriverPackageInstall(std::u16string_view hardwareId, std::u16string_view infPath, DWORD flags, bool* rebootNeeded);

}  // namespace kelo::platform
