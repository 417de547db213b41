/*
 * Stores printer drivers and print monitors as keys in the print database's registry tree, one key
 * per name. Each driver key holds the file names of its files, and each monitor key holds a
 * "Driver" value naming its library. Every function works on a tree handed in by a caller, from
 * inside a PrintDatabaseRead or PrintDatabaseWrite callback. Lookups validate names the same way:
 * empty names, names over the key-name limit and names with a backslash never match a key. The
 * in-use checks walk every printer and compare driver and monitor names ignoring case.
 */
#include "spooler/driver_store.h"

#include "spooler/print_database.h"
#include "spooler/printer_store.h"
#include "spooler/spool_paths.h"
#include "text/utf.h"

namespace kelo::platform {
namespace {

// The key a name would have; null for a name no key can carry.
RegistryKey* SubkeyFind(RegistryTree& tree, std::u16string_view parentPath, std::u16string_view name) {
  RegistryKey* parent = PrintKeyFind(tree, parentPath);
  // A name with a backslash could reach a deeper key, so it never matches.
  if (!parent || name.empty() || name.size() > kRegistryMaxKeyName || name.find(u'\\') != std::u16string_view::npos) return nullptr;
  return parent->FindSubkey(name);
}

}  // namespace

std::optional<DriverRecord> DriverFind(RegistryTree& tree, std::u16string_view name) {
  RegistryKey* key = SubkeyFind(tree, kDriversKeyPath, name);
  if (!key) return std::nullopt;
  DriverRecord driver;
  // The key's stored name is used, not the caller's spelling, so the name keeps the case it was
  // added with.
  driver.name = key->name;
  driver.driverFile = PrintValueString(*key, u"Driver").value_or(u"");
  driver.configFile = PrintValueString(*key, u"Configuration File").value_or(u"");
  driver.dataFile = PrintValueString(*key, u"Data File").value_or(u"");
  driver.helpFile = PrintValueString(*key, u"Help File").value_or(u"");
  driver.dependentFiles = PrintValueMultiString(*key, u"Dependent Files");
  driver.monitor = PrintValueString(*key, u"Monitor").value_or(u"");
  driver.defaultDatatype = PrintValueString(*key, u"Datatype").value_or(u"");
  return driver;
}

std::vector<DriverRecord> DriverList(RegistryTree& tree) {
  std::vector<DriverRecord> drivers;
  RegistryKey* parent = PrintKeyFind(tree, kDriversKeyPath);
  if (!parent) return drivers;
  for (const auto& [name, key] : parent->subkeys) {
    // Each subkey is reloaded through DriverFind by its own name, and a key it cannot read is left
    // out.
    if (auto driver = DriverFind(tree, key->name)) drivers.push_back(std::move(*driver));
  }
  return drivers;
}

bool DriverWrite(RegistryTree& tree, const DriverRecord& driver) {
  // Only these two rules are checked here. The length and printability rules are left to the
  // caller.
  if (driver.name.empty() || driver.name.find(u'\\') != std::u16string::npos) return false;
  RegistryKey* key = PrintKeyCreate(tree, std::u16string(kDriversKeyPath) + u"\\" + driver.name);
  if (!key) return false;
  PrintValueSetString(tree, *key, u"Driver", driver.driverFile);
  PrintValueSetString(tree, *key, u"Configuration File", driver.configFile);
  PrintValueSetString(tree, *key, u"Data File", driver.dataFile);
  PrintValueSetString(tree, *key, u"Help File", driver.helpFile);
  PrintValueSetMultiString(tree, *key, u"Dependent Files", driver.dependentFiles);
  PrintValueSetString(tree, *key, u"Monitor", driver.monitor);
  PrintValueSetString(tree, *key, u"Datatype", driver.defaultDatatype);
  // Version is written as 3, the only version this store uses.
  PrintValueSetDword(tree, *key, u"Version", kDriverVersion);
  return true;
}

bool DriverDelete(RegistryTree& tree, std::u16string_view name) {
  RegistryKey* key = SubkeyFind(tree, kDriversKeyPath, name);
  if (!key) return false;
  PrintKeyDelete(tree, *key);
  return true;
}

std::u16string DriverFilePath(std::u16string_view fileName) {
  return std::u16string(kDriverDirectoryX64) + u"\\" + std::u16string(kDriverVersionFolder) + u"\\" + std::u16string(fileName);
}

std::vector<std::u16string> MonitorList(RegistryTree& tree) {
  std::vector<std::u16string> names;
  RegistryKey* monitors = PrintKeyFind(tree, kMonitorsKeyPath);
  if (!monitors) return names;
  for (const auto& [name, key] : monitors->subkeys) {
    // The key the TCP/IP ports live under names no library: nothing to load.
    if (!PrintValueString(*key, u"Driver").value_or(u"").empty()) names.push_back(key->name);
  }
  return names;
}

std::optional<std::u16string> MonitorLibraryFind(RegistryTree& tree, std::u16string_view name) {
  RegistryKey* key = SubkeyFind(tree, kMonitorsKeyPath, name);
  if (!key) return std::nullopt;
  // A monitor key without a "Driver" value gives "" rather than nullopt, so it still counts as
  // installed.
  return PrintValueString(*key, u"Driver").value_or(u"");
}

bool MonitorAdd(RegistryTree& tree, std::u16string_view name, std::u16string_view library) {
  // Any existing key blocks the add, even a key with no library.
  if (MonitorLibraryFind(tree, name)) return false;
  RegistryKey* key = PrintKeyCreate(tree, std::u16string(kMonitorsKeyPath) + u"\\" + std::u16string(name));
  if (!key) return false;
  PrintValueSetString(tree, *key, u"Driver", library);
  return true;
}

bool MonitorDelete(RegistryTree& tree, std::u16string_view name) {
  RegistryKey* key = SubkeyFind(tree, kMonitorsKeyPath, name);
  if (!key) return false;
  PrintKeyDelete(tree, *key);
  return true;
}

std::u16string MonitorLibraryPath(std::u16string_view library) { return std::u16string(kSystemFolder) + u"\\" + std::u16string(library); }

bool MonitorIsUsedByPrinter(RegistryTree& tree, std::u16string_view monitor) {
  for (const auto& printer : PrinterList(tree)) {
    // A printer whose driver is not in the database is skipped.
    auto driver = DriverFind(tree, printer.driver);
    // The monitor names are compared ignoring case.
    if (driver && Utf16EqualsIgnoringCase(driver->monitor, monitor)) return true;
  }
  return false;
}

bool DriverIsUsedByPrinter(RegistryTree& tree, std::u16string_view driver) {
  for (const auto& printer : PrinterList(tree)) {
    if (Utf16EqualsIgnoringCase(printer.driver, driver)) return true;
  }
  return false;
}

}  // namespace kelo::platform
