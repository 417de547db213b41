// The spooler's database in the registry, under HKLM\SYSTEM\CurrentControlSet\Control\Print
// in the shapes Windows gives it, so that every process and every registry reader sees the
// same printers, drivers, monitors, forms and ports. Each read or change is one registry
// transaction: a change of several keys is seen whole or not at all.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "registry/registry_tree.h"
#include "win32/base.h"

namespace kelo::platform {

// Key paths below HKLM.
inline constexpr std::u16string_view kPrintersKeyPath = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
inline constexpr std::u16string_view kDriversKeyPath =
    u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3";
inline constexpr std::u16string_view kMonitorsKeyPath = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors";
inline constexpr std::u16string_view kFormsKeyPath = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Forms";
inline constexpr std::u16string_view kTcpPortsKeyPath = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports";
// The subkey of a printer that holds its printer data values.
inline constexpr std::u16string_view kPrinterDataSubkey = u"PrinterDriverData";

// Runs `work` on the database; its result (a Win32 error) is returned, or the registry's own
// error when the store cannot be read or written. A change is kept only when `work`
// answers ERROR_SUCCESS.
DWORD PrintDatabaseRead(const std::function<DWORD(RegistryTree&)>& work);
DWORD PrintDatabaseWrite(const std::function<DWORD(RegistryTree&)>& work);

// The key at a path below HKLM; null when missing.
RegistryKey* PrintKeyFind(RegistryTree& tree, std::u16string_view path);
// The key at a path below HKLM, created with every missing parent; null when it cannot be.
RegistryKey* PrintKeyCreate(RegistryTree& tree, std::u16string_view path);
// Removes a key with everything below it.
void PrintKeyDelete(RegistryTree& tree, RegistryKey& key);

std::optional<std::u16string> PrintValueString(const RegistryKey& key, std::u16string_view name);
std::optional<DWORD> PrintValueDword(const RegistryKey& key, std::u16string_view name);
std::vector<std::u16string> PrintValueMultiString(const RegistryKey& key, std::u16string_view name);
std::vector<uint8_t> PrintValueBinary(const RegistryKey& key, std::u16string_view name);

void PrintValueSetString(RegistryTree& tree, RegistryKey& key, std::u16string_view name, std::u16string_view text);
void PrintValueSetDword(RegistryTree& tree, RegistryKey& key, std::u16string_view name, DWORD value);
void PrintValueSetMultiString(RegistryTree& tree, RegistryKey& key, std::u16string_view name, const std::vector<std::u16string>& list);
void PrintValueSetBinary(RegistryTree& tree, RegistryKey& key, std::u16string_view name, std::vector<uint8_t> data);

// UTF-16LE bytes of a string with its NUL, as REG_SZ data holds it.
std::vector<uint8_t> PrintStringBytes(std::u16string_view text);
// The text of REG_SZ data: up to its first NUL; an odd last byte is ignored.
std::u16string PrintStringFromBytes(const std::vector<uint8_t>& data);

}  // namespace kelo::platform
