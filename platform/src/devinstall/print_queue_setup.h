// What installing a printer model leaves with the spooler: its language monitor, its
// version-3 "Windows x64" driver, and a print queue on each device's port.
#pragma once

#include <string>
#include <vector>

#include "devinstall/printer_package.h"
#include "win32/base.h"

namespace kelo::platform {

// Adds the monitor (unless one of its name is there) and the driver named after the model.
// ERROR_SUCCESS or the spooler's error.
DWORD PrintDriverRegister(const std::string& modelName, const PrinterInstall& install);

// A queue of the driver on the port unless the port has one already: named after the driver,
// or "NAME (Copy N)" with the lowest N free. Its name, or empty when none was added (the last
// error says why when it failed).
std::u16string PrintQueueEnsure(const std::u16string& driverName, const std::u16string& portName, DWORD* error);

// Whether a queue of this driver exists.
bool PrintQueueOfDriverExists(const std::u16string& driverName);

}  // namespace kelo::platform
