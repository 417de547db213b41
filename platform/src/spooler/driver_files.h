// The files of printer drivers in the driver directory, and the libraries of monitors in the
// system folder, as AddPrinterDriver and AddMonitor find them on the host.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelo::platform {

// The file name of a path as AddPrinterDriver takes it: the part after the last "\" or "/";
// nothing for an empty name or "." and "..".
std::optional<std::u16string> DriverFileName(std::u16string_view path);

// Makes sure a driver file is in the driver directory's "3" folder, moving it there from the
// driver directory itself as the spooler does. A library named "x.dll" may be the host's
// "x.so". False when the file is in neither place.
bool DriverFilePlace(std::u16string_view fileName);

// Creates the driver directory and its "3" folder when missing.
void DriverDirectoryEnsure();

// Whether a monitor library of this file name is in the system folder.
bool MonitorLibraryExists(std::u16string_view library);

}  // namespace kelo::platform
