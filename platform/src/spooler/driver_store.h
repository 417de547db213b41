// Printer drivers and print monitors in the spooler's database: a key per version-3 driver of
// "Windows x64" under ...\Environments\Windows x64\Drivers\Version-3, holding the file names
// of its files in the driver directory's "3" folder; a key per monitor under ...\Monitors
// whose "Driver" value names its library in the system folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "registry/registry_tree.h"
#include "win32/base.h"

namespace kelo::platform {

inline constexpr DWORD kDriverVersion = 3;

struct DriverRecord {
  std::u16string name;
  // File names only; DriverFilePath gives their Windows paths.
  std::u16string driverFile;
  std::u16string configFile;
  std::u16string dataFile;
  std::u16string helpFile;
  std::vector<std::u16string> dependentFiles;
  std::u16string monitor;  // the language monitor's name, or empty
  std::u16string defaultDatatype;
};

std::optional<DriverRecord> DriverFind(RegistryTree& tree, std::u16string_view name);
// Every installed driver, in enumeration order.
std::vector<DriverRecord> DriverList(RegistryTree& tree);
// False when the name cannot be a key.
bool DriverWrite(RegistryTree& tree, const DriverRecord& driver);
// False when no such driver exists.
bool DriverDelete(RegistryTree& tree, std::u16string_view name);

// "C:\Windows\System32\spool\drivers\x64\3\NAME" for a file name of a driver.
std::u16string DriverFilePath(std::u16string_view fileName);

// The installed monitors that name a library, in enumeration order.
std::vector<std::u16string> MonitorList(RegistryTree& tree);
// The library of an installed monitor, as its "Driver" value names it.
std::optional<std::u16string> MonitorLibraryFind(RegistryTree& tree, std::u16string_view name);
// False when a monitor of that name exists already.
bool MonitorAdd(RegistryTree& tree, std::u16string_view name, std::u16string_view library);
bool MonitorDelete(RegistryTree& tree, std::u16string_view name);
// "C:\Windows\System32\NAME" for a monitor's library.
std::u16string MonitorLibraryPath(std::u16string_view library);

// Whether any printer's driver names this monitor.
bool MonitorIsUsedByPrinter(RegistryTree& tree, std::u16string_view monitor);
bool DriverIsUsedByPrinter(RegistryTree& tree, std::u16string_view driver);

}  // namespace kelo::platform
