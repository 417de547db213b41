// Printers in the spooler's database: one key per printer under ...\Print\Printers, named
// after the printer, with its settings as values and its printer data values below it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "registry/registry_tree.h"
#include "win32/base.h"

namespace kelo::platform {

struct PrinterRecord {
  uint64_t keyId = 0;  // identifies this printer for as long as it exists
  std::u16string name;
  std::u16string shareName;
  std::u16string port;
  std::u16string driver;
  std::u16string comment;
  std::u16string location;
  std::u16string separatorFile;
  std::u16string printProcessor;
  std::u16string datatype;
  std::u16string parameters;
  DWORD attributes = 0;
  DWORD priority = 1;
  DWORD defaultPriority = 0;
  DWORD startTime = 0;
  DWORD untilTime = 0;
  DWORD status = 0;
  std::vector<uint8_t> devMode;  // the printer's default DEVMODEW with its private part, or none
  // The user's own default record (printer_defaults.h), read only by the calls that show it.
  std::vector<uint8_t> userDevMode;
};

inline constexpr std::u16string_view kPrintProcessor = u"winprint";
inline constexpr std::u16string_view kDatatypeRaw = u"RAW";

// A name a printer may have: 1 to 220 characters, none of them "\" or ",".
bool PrinterNameIsValid(std::u16string_view name);

// The printers key, or null when no printer was ever added.
RegistryKey* PrinterKeysFind(RegistryTree& tree);
RegistryKey* PrinterKeyFind(RegistryTree& tree, std::u16string_view name);

PrinterRecord PrinterRead(const RegistryKey& key);
// Writes every setting of the record into the printer's key.
void PrinterWrite(RegistryTree& tree, RegistryKey& key, const PrinterRecord& printer);

// Every printer, in the order of their names.
std::vector<PrinterRecord> PrinterList(RegistryTree& tree);

}  // namespace kelo::platform
