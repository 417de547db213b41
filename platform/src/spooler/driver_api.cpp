// The exported driver and monitor calls: a printer's driver, the driver directory, adding,
// listing and deleting drivers and monitors. Drivers exist for "Windows x64" only, as version 3.
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "files/wide_argument.h"
#include "spooler/driver_files.h"
#include "spooler/driver_store.h"
#include "spooler/info_packer.h"
#include "spooler/print_database.h"
#include "spooler/printer_handle.h"
#include "spooler/printer_store.h"
#include "spooler/service_kick.h"
#include "spooler/spool_names.h"
#include "spooler/spool_paths.h"
#include "spooler/spool_result.h"
#include "text/utf.h"
#include "win32/spool.h"

using namespace kelo::platform;

namespace {

// The environment a call names: x64 for none; nothing for one this machine does not have.
std::optional<std::u16string_view> EnvironmentOf(LPCWSTR environment) {
  // A null or empty environment means x64, and the match ignores case, so "windows x64" also
  // counts. The x86 name gives x86, and any other name gives nullopt. Callers turn nullopt into
  // ERROR_INVALID_ENVIRONMENT and decide for themselves what x86 means.
  if (!environment || !*environment || Utf16EqualsIgnoringCase(environment, kEnvironmentX64)) return kEnvironmentX64;
  if (Utf16EqualsIgnoringCase(environment, kEnvironmentX86)) return kEnvironmentX86;
  return std::nullopt;
}

// Only a null or empty server name counts as this machine. Any spelled-out name, even this
// machine's own, is refused by the callers with ERROR_INVALID_NAME.
bool IsLocalServer(LPCWSTR server) { return !server || !*server; }

template <typename Char, typename Info>
void DriverInfoFill(InfoPacker& packer, DWORD level, const DriverRecord& driver, size_t offset = 0) {
  // Converts a UTF-16 value to the record's character type and stores it in the packer's string
  // area. The pointer it returns is the one written into the record.
  auto text = [&](std::u16string_view value) -> Char* {
    const auto converted = InfoText<Char>(value);
    return packer.String<Char>(std::basic_string_view<Char>(converted));
  };
  // An empty file name gives a null pointer, not an empty string. Any other name is widened to its
  // full path in the "3" folder, so "a.dll" becomes DriverFilePath("a.dll").
  auto path = [&](const std::u16string& file) -> Char* { return file.empty() ? nullptr : text(DriverFilePath(file)); };
  Info info{};
  info.cVersion = kDriverVersion;
  info.pName = text(driver.name);
  // The environment is always written as x64, because drivers exist only there.
  info.pEnvironment = text(kEnvironmentX64);
  info.pDriverPath = path(driver.driverFile);
  info.pDataFile = path(driver.dataFile);
  info.pConfigFile = path(driver.configFile);
  // These fields stay zero at level 2, and Record copies only the level-2 prefix anyway.
  if (level == 3) {
    info.pHelpFile = path(driver.helpFile);
    if (!driver.dependentFiles.empty()) {
      std::u16string list;  // each path ended by a NUL; the list's own NUL comes with the copy
      // For instance, "a.dll" and "b.dll" give "...\3\a.dll\0...\3\b.dll\0", which is then
      // followed by the terminator of the copy.
      for (const auto& file : driver.dependentFiles) list += DriverFilePath(file) + u'\0';
      info.pDependentFiles = text(list);
    }
    // An empty monitor or datatype is reported as a null pointer, matching how path treats empty
    // file names.
    info.pMonitorName = driver.monitor.empty() ? nullptr : text(driver.monitor);
    info.pDefaultDataType = driver.defaultDatatype.empty() ? nullptr : text(driver.defaultDatatype);
  }
  // Level 2 is the first part of level 3.
  packer.Record(offset, &info, level == 3 ? sizeof info : sizeof(DRIVER_INFO_2W));
}

// The checks run in a fixed order: handle, needed pointer, level, buffer and size pair, then
// environment. A bad handle returns FALSE without any SpoolFail code from here.
BOOL DriverGet(HANDLE handle, LPCWSTR environment, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, bool narrow) {
  auto printer = PrinterHandleGetPrinter(handle);
  if (!printer) return FALSE;
  if (!needed) return SpoolFail(RPC_X_NULL_REF_POINTER);
  if (level != 2 && level != 3) return SpoolFail(ERROR_INVALID_LEVEL);
  // A null buffer is allowed only together with size 0, which is the call that asks for the needed
  // size.
  if (!buffer && size != 0) return SpoolFail(ERROR_INVALID_USER_BUFFER);
  auto chosen = EnvironmentOf(environment);
  if (!chosen) return SpoolFail(ERROR_INVALID_ENVIRONMENT);
  // x86 is a known environment that holds no drivers, so it reports an unknown driver rather than
  // an invalid environment.
  if (*chosen != kEnvironmentX64) return SpoolFail(ERROR_UNKNOWN_PRINTER_DRIVER);
  DriverRecord driver;
  // The record is moved out of the read callback, so packing happens after the database read has
  // returned.
  DWORD error = PrintDatabaseRead([&](RegistryTree& tree) -> DWORD {
    RegistryKey* key;
    // The handle's printer may no longer have a key. Whatever error the lookup returns is passed
    // straight through.
    if (DWORD found = PrinterHandleFindKey(tree, *printer, key); found != ERROR_SUCCESS) return found;
    auto stored = DriverFind(tree, PrinterRead(*key).driver);
    if (!stored) return ERROR_UNKNOWN_PRINTER_DRIVER;
    driver = std::move(*stored);
    return ERROR_SUCCESS;
  });
  if (error != ERROR_SUCCESS) return SpoolFail(error);
  // The A and W structures hold the same DWORD and pointer fields, so the W sizes also serve the
  // narrow call.
  const size_t fixed = level == 3 ? sizeof(DRIVER_INFO_3W) : sizeof(DRIVER_INFO_2W);
  // InfoDeliver receives the fixed part's size and the fill callback. Any error it returns, such
  // as a buffer that is too small, leaves through SpoolFail.
  error = InfoDeliver(buffer, size, needed, fixed, [&](InfoPacker& packer) {
    if (narrow) DriverInfoFill<char, DRIVER_INFO_3A>(packer, level, driver);
    else DriverInfoFill<char16_t, DRIVER_INFO_3W>(packer, level, driver);
  });
  return error == ERROR_SUCCESS ? TRUE : SpoolFail(error);
}

template <typename Char>
BOOL DirectoryGet(LPCWSTR server, LPCWSTR environment, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  // Unlike DriverGet, this accepts x86, which has its own folder.
  if (!IsLocalServer(server)) return SpoolFail(ERROR_INVALID_NAME);
  if (!needed) return SpoolFail(RPC_X_NULL_REF_POINTER);
  if (level != 1) return SpoolFail(ERROR_INVALID_LEVEL);
  auto chosen = EnvironmentOf(environment);
  if (!chosen) return SpoolFail(ERROR_INVALID_ENVIRONMENT);
  DriverDirectoryEnsure();  // as on every Windows machine, the folder it names exists
  const auto folder = InfoText<Char>(*chosen == kEnvironmentX64 ? kDriverDirectoryX64 : kDriverDirectoryX86);
  // The byte count includes the terminator. A 30-unit folder name needs 31 × 2 = 62 bytes in the
  // wide form.
  const size_t bytes = (folder.size() + 1) * sizeof(Char);
  *needed = static_cast<DWORD>(bytes);
  if (!buffer || size < bytes) return SpoolFail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(buffer, folder.c_str(), bytes);
  return TRUE;
}

// The driver an AddPrinterDriver request describes, with its files in place.
DWORD DriverFromRequest(const DRIVER_INFO_3W& info, DWORD level, DriverRecord& driver) {
  if (info.cVersion != kDriverVersion) return ERROR_INVALID_PARAMETER;
  auto environment = EnvironmentOf(info.pEnvironment);
  if (!environment) return ERROR_INVALID_ENVIRONMENT;
  // x86 is a known environment, but drivers cannot be added for it.
  if (*environment != kEnvironmentX64) return ERROR_INVALID_ENVIRONMENT;
  driver.name = info.pName ? info.pName : u"";
  // A backslash would make a nested registry key, and the length is capped at the registry's
  // key-name limit.
  if (driver.name.empty() || driver.name.size() > kRegistryMaxKeyName || driver.name.find(u'\\') != std::u16string::npos ||
      !SpoolNameIsPrintable(driver.name)) {
    return ERROR_INVALID_PARAMETER;
  }
  // The driver, data and configuration files are required. A null pointer becomes "", which
  // DriverFileName rejects, giving ERROR_INVALID_PARAMETER.
  struct Required {
    LPWSTR given;
    std::u16string* field;
  };
  for (const Required& file : {Required{info.pDriverPath, &driver.driverFile}, Required{info.pDataFile, &driver.dataFile},
                               Required{info.pConfigFile, &driver.configFile}}) {
    // Only the part after the last separator is kept, so "C:\src\a.dll" becomes "a.dll".
    auto name = DriverFileName(file.given ? file.given : u"");
    if (!name) return ERROR_INVALID_PARAMETER;
    *file.field = std::move(*name);
  }
  if (level == 3) {
    // The help file is optional. A path with no usable name, such as one ending in "\", leaves it
    // empty instead of failing the call.
    if (info.pHelpFile && *info.pHelpFile) driver.helpFile = DriverFileName(info.pHelpFile).value_or(u"");
    // Walks a NUL-separated list that ends with an empty entry. For "a.dll\0b.dll\0\0" it visits
    // "a.dll" and then "b.dll", and the empty third entry stops the loop.
    for (const char16_t* entry = info.pDependentFiles; entry && *entry; entry += std::u16string_view(entry).size() + 1) {
      // Entries with no usable name, such as "..", are dropped without an error.
      if (auto name = DriverFileName(entry)) driver.dependentFiles.push_back(std::move(*name));
    }
    // The monitor is not checked here. AddPrinterDriverW checks it against the database.
    driver.monitor = info.pMonitorName ? info.pMonitorName : u"";
    driver.defaultDatatype = info.pDefaultDataType ? info.pDefaultDataType : u"";
  }
  // Files are placed in order, and the first one found nowhere stops the call with
  // ERROR_FILE_NOT_FOUND. Files already placed stay where they were moved.
  std::vector<std::u16string> files{driver.driverFile, driver.dataFile, driver.configFile};
  if (!driver.helpFile.empty()) files.push_back(driver.helpFile);
  files.insert(files.end(), driver.dependentFiles.begin(), driver.dependentFiles.end());
  for (const auto& file : files) {
    if (!DriverFilePlace(file)) return ERROR_FILE_NOT_FOUND;
  }
  return ERROR_SUCCESS;
}

// Drivers exist for x64 only: another environment the machine knows has none.
BOOL DriversEnum(LPCWSTR server, LPCWSTR environment, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
  if (!IsLocalServer(server)) return SpoolFail(ERROR_INVALID_NAME);
  if (!needed || !returned) return SpoolFail(RPC_X_NULL_REF_POINTER);
  if (level != 2 && level != 3) return SpoolFail(ERROR_INVALID_LEVEL);
  if (!buffer && size != 0) return SpoolFail(ERROR_INVALID_USER_BUFFER);
  *returned = 0;
  auto chosen = EnvironmentOf(environment);
  if (!chosen) return SpoolFail(ERROR_INVALID_ENVIRONMENT);
  std::vector<DriverRecord> drivers;
  // For x86 nothing is read, so the call succeeds with an empty list.
  if (*chosen == kEnvironmentX64) {
    const DWORD error = PrintDatabaseRead([&](RegistryTree& tree) -> DWORD {
      drivers = DriverList(tree);
      return ERROR_SUCCESS;
    });
    if (error != ERROR_SUCCESS) return SpoolFail(error);
  }
  const size_t recordSize = level == 3 ? sizeof(DRIVER_INFO_3W) : sizeof(DRIVER_INFO_2W);
  // The fixed part is one record per driver placed back to back. Two level-2 drivers need 2 ×
  // sizeof(DRIVER_INFO_2W) before the strings begin.
  const DWORD error = InfoDeliver(buffer, size, needed, recordSize * drivers.size(), [&](InfoPacker& packer) {
    // Record i starts at offset i × recordSize. Only the wide form is produced here.
    for (size_t i = 0; i < drivers.size(); ++i) DriverInfoFill<char16_t, DRIVER_INFO_3W>(packer, level, drivers[i], i * recordSize);
  });
  if (error != ERROR_SUCCESS) return SpoolFail(error);
  *returned = static_cast<DWORD>(drivers.size());
  return TRUE;
}

BOOL MonitorsEnum(LPCWSTR server, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
  if (!IsLocalServer(server)) return SpoolFail(ERROR_INVALID_NAME);
  if (!needed || !returned) return SpoolFail(RPC_X_NULL_REF_POINTER);
  if (level != 2) return SpoolFail(ERROR_INVALID_LEVEL);
  if (!buffer && size != 0) return SpoolFail(ERROR_INVALID_USER_BUFFER);
  *returned = 0;
  std::vector<std::pair<std::u16string, std::u16string>> monitors;  // name, library
  DWORD error = PrintDatabaseRead([&](RegistryTree& tree) -> DWORD {
    for (auto& name : MonitorList(tree)) {
      // A monitor whose library cannot be read gets an empty library name instead of being
      // skipped.
      std::u16string library = MonitorLibraryFind(tree, name).value_or(u"");
      monitors.emplace_back(std::move(name), std::move(library));
    }
    return ERROR_SUCCESS;
  });
  if (error != ERROR_SUCCESS) return SpoolFail(error);
  error = InfoDeliver(buffer, size, needed, sizeof(MONITOR_INFO_2W) * monitors.size(), [&](InfoPacker& packer) {
    for (size_t i = 0; i < monitors.size(); ++i) {
      MONITOR_INFO_2W info{};
      info.pName = packer.String<char16_t>(std::u16string_view(monitors[i].first));
      // Every monitor reports the x64 environment.
      info.pEnvironment = packer.String<char16_t>(kEnvironmentX64);
      info.pDLLName = packer.String<char16_t>(std::u16string_view(monitors[i].second));
      // Record i starts at offset i × sizeof(MONITOR_INFO_2W), and its strings go to the packer's
      // string area.
      packer.Record(i * sizeof info, &info, sizeof info);
    }
  });
  if (error != ERROR_SUCCESS) return SpoolFail(error);
  *returned = static_cast<DWORD>(monitors.size());
  return TRUE;
}

// An unknown environment is reported before a missing name is, and x86 reports an unknown driver.
BOOL DriverDeleteNamed(LPCWSTR server, LPCWSTR environment, LPCWSTR name) {
  if (!IsLocalServer(server)) return SpoolFail(ERROR_INVALID_NAME);
  auto chosen = EnvironmentOf(environment);
  if (!chosen) return SpoolFail(ERROR_INVALID_ENVIRONMENT);
  if (!name || !*name) return SpoolFail(ERROR_INVALID_PARAMETER);
  if (*chosen != kEnvironmentX64) return SpoolFail(ERROR_UNKNOWN_PRINTER_DRIVER);
  const DWORD error = PrintDatabaseWrite([&](RegistryTree& tree) -> DWORD {
    // The existence check, the in-use check and the deletion all run inside one write callback.
    if (!DriverFind(tree, name)) return ERROR_UNKNOWN_PRINTER_DRIVER;
    // A driver that any printer names, compared ignoring case, cannot be deleted.
    if (DriverIsUsedByPrinter(tree, name)) return ERROR_PRINTER_DRIVER_IN_USE;
    // Only the database key is removed. The driver's files in the "3" folder are left in place.
    DriverDelete(tree, name);
    return ERROR_SUCCESS;
  });
  return error == ERROR_SUCCESS ? TRUE : SpoolFail(error);
}

BOOL MonitorDeleteNamed(LPCWSTR server, LPCWSTR environment, LPCWSTR name) {
  if (!IsLocalServer(server)) return SpoolFail(ERROR_INVALID_NAME);
  // Any known environment is accepted, and it does not choose which monitors are searched.
  if (!EnvironmentOf(environment)) return SpoolFail(ERROR_INVALID_ENVIRONMENT);
  if (!name || !*name) return SpoolFail(ERROR_INVALID_PARAMETER);
  const DWORD error = PrintDatabaseWrite([&](RegistryTree& tree) -> DWORD {
    // A monitor key that exists but has no library still counts as installed.
    if (!MonitorLibraryFind(tree, name)) return ERROR_UNKNOWN_PRINT_MONITOR;
    // A monitor is in use when the driver of some printer names it as that driver's monitor.
    if (MonitorIsUsedByPrinter(tree, name)) return ERROR_PRINT_MONITOR_IN_USE;
    MonitorDelete(tree, name);
    return ERROR_SUCCESS;
  });
  return error == ERROR_SUCCESS ? TRUE : SpoolFail(error);
}

}  // namespace

extern "C" {

KELO_IMPORT BOOL WINAPI GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                                          LPDWORD pcbNeeded) {
  return DriverGet(hPrinter, pEnvironment, Level, pDriverInfo, cbBuf, pcbNeeded, false);
}

// Only the environment is widened. The narrow flag makes DriverGet pack DRIVER_INFO_3A with narrow
// strings.
KELO_IMPORT BOOL WINAPI GetPrinterDriverA(HANDLE hPrinter, LPSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                                          LPDWORD pcbNeeded) {
  const WideArgument environment(pEnvironment);
  return DriverGet(hPrinter, environment.get(), Level, pDriverInfo, cbBuf, pcbNeeded, true);
}

KELO_IMPORT BOOL WINAPI GetPrinterDriverDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverDirectory, DWORD cbBuf,
                                                   LPDWORD pcbNeeded) {
  return DirectoryGet<char16_t>(pName, pEnvironment, Level, pDriverDirectory, cbBuf, pcbNeeded);
}

KELO_IMPORT BOOL WINAPI GetPrinterDriverDirectoryA(LPSTR pName, LPSTR pEnvironment, DWORD Level, LPBYTE pDriverDirectory, DWORD cbBuf,
                                                   LPDWORD pcbNeeded) {
  const WideArgument name(pName);
  const WideArgument environment(pEnvironment);
  // With char as the type, DirectoryGet writes the folder as narrow text and sizes it in bytes of
  // that text.
  return DirectoryGet<char>(name.get(), environment.get(), Level, pDriverDirectory, cbBuf, pcbNeeded);
}

KELO_IMPORT BOOL WINAPI AddPrinterDriverW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo) {
  if (!IsLocalServer(pName)) return SpoolFail(ERROR_INVALID_NAME);
  if (Level != 2 && Level != 3) return SpoolFail(ERROR_INVALID_LEVEL);
  if (!pDriverInfo) return SpoolFail(ERROR_INVALID_PARAMETER);
  // Only the size the level defines is copied into a zeroed level-3 structure. A level-2 caller's
  // structure is never read past its end, and the level-3 fields stay null.
  DRIVER_INFO_3W info{};
  std::memcpy(&info, pDriverInfo, Level == 3 ? sizeof(DRIVER_INFO_3W) : sizeof(DRIVER_INFO_2W));
  DriverRecord driver;
  // Files are placed in the "3" folder before the database is written.
  if (DWORD error = DriverFromRequest(info, Level, driver); error != ERROR_SUCCESS) return SpoolFail(error);
  const DWORD error = PrintDatabaseWrite([&](RegistryTree& tree) -> DWORD {
    // A named monitor must already be installed. An empty monitor name skips this check.
    if (!driver.monitor.empty() && !MonitorLibraryFind(tree, driver.monitor)) return ERROR_UNKNOWN_PRINT_MONITOR;
    return DriverWrite(tree, driver) ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;  // a newer driver of the name replaces the old
  });
  return error == ERROR_SUCCESS ? TRUE : SpoolFail(error);
}

KELO_IMPORT BOOL WINAPI EnumPrinterDriversW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                                            LPDWORD pcbNeeded, LPDWORD pcReturned) {
  return DriversEnum(pName, pEnvironment, Level, pDriverInfo, cbBuf, pcbNeeded, pcReturned);
}

KELO_IMPORT BOOL WINAPI DeletePrinterDriverW(LPWSTR pName, LPWSTR pEnvironment, LPWSTR pDriverName) {
  return DriverDeleteNamed(pName, pEnvironment, pDriverName);
}

KELO_IMPORT BOOL WINAPI DeletePrinterDriverA(LPSTR pName, LPSTR pEnvironment, LPSTR pDriverName) {
  const WideArgument name(pName);
  const WideArgument environment(pEnvironment);
  const WideArgument driver(pDriverName);
  return DriverDeleteNamed(name.get(), environment.get(), driver.get());
}

KELO_IMPORT BOOL WINAPI AddMonitorW(LPWSTR pName, DWORD Level, LPBYTE pMonitors) {
  if (!IsLocalServer(pName)) return SpoolFail(ERROR_INVALID_NAME);
  if (Level != 2) return SpoolFail(ERROR_INVALID_LEVEL);
  if (!pMonitors) return SpoolFail(ERROR_INVALID_PARAMETER);
  // Only the level-2 structure's size is read from the caller.
  MONITOR_INFO_2W info;
  std::memcpy(&info, pMonitors, sizeof info);
  // Any known environment is accepted, and the monitor is stored without it.
  if (!EnvironmentOf(info.pEnvironment)) return SpoolFail(ERROR_INVALID_ENVIRONMENT);
  const std::u16string name = info.pName ? info.pName : u"";
  const std::u16string library = info.pDLLName ? info.pDLLName : u"";
  // The name rules are the same as for drivers, and the library must be named.
  if (name.empty() || name.size() > kRegistryMaxKeyName || name.find(u'\\') != std::u16string::npos || !SpoolNameIsPrintable(name) ||
      library.empty()) {
    return SpoolFail(ERROR_INVALID_PARAMETER);
  }
  // The library must be a bare file name found in the system folder.
  if (!MonitorLibraryExists(library)) return SpoolFail(ERROR_MOD_NOT_FOUND);
  const DWORD error = PrintDatabaseWrite(
      [&](RegistryTree& tree) -> DWORD { return MonitorAdd(tree, name, library) ? ERROR_SUCCESS : ERROR_PRINT_MONITOR_ALREADY_INSTALLED; });
  if (error != ERROR_SUCCESS) return SpoolFail(error);
  ServiceKick();  // a running service loads the monitor at its next look
  return TRUE;
}

KELO_IMPORT BOOL WINAPI EnumMonitorsW(LPWSTR pName, DWORD Level, LPBYTE pMonitor, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
  return MonitorsEnum(pName, Level, pMonitor, cbBuf, pcbNeeded, pcReturned);
}

KELO_IMPORT BOOL WINAPI DeleteMonitorW(LPWSTR pName, LPWSTR pEnvironment, LPWSTR pMonitorName) {
  return MonitorDeleteNamed(pName, pEnvironment, pMonitorName);
}

KELO_IMPORT BOOL WINAPI DeleteMonitorA(LPSTR pName, LPSTR pEnvironment, LPSTR pMonitorName) {
  const WideArgument name(pName);
  const WideArgument environment(pEnvironment);
  const WideArgument monitor(pMonitorName);
  return MonitorDeleteNamed(name.get(), environment.get(), monitor.get());
}

}  // extern "C"
