/*
 * Reads and writes the default settings records a document on a printer starts from. The user's
 * own record is kept under a per-user registry path, created only when something is stored there.
 * The printer's own record lives in the printer's key. PrinterDefaultDevModeRead looks up the
 * printer's key inside one database read and prefers the user's record to the printer's.
 */
#include "spooler/printer_defaults.h"

#include "registry/registry_path.h"
#include "spooler/devmode_bytes.h"
#include "spooler/print_database.h"
#include "spooler/printer_store.h"
#include "win32/errors.h"
#include "win32/registry.h"

namespace kelo::platform {
namespace {

constexpr std::u16string_view kUserDevModeKeyPath = u"Printers\\DevModePerUser";

// Walks the path one component at a time from the current user's root. With create false it
// returns null at the first missing key, so reading never makes keys.
RegistryKey* UserKeyFind(RegistryTree& tree, bool create) {
  std::vector<std::u16string_view> names;
  if (RegistryPathSplit(kUserDevModeKeyPath, names) != ERROR_SUCCESS) return nullptr;
  RegistryKey* key = &tree.Root(RegistryRoot::kCurrentUser);
  for (auto name : names) {
    RegistryKey* next = key->FindSubkey(name);
    if (!next && create) next = tree.CreateSubkey(*key, name);
    if (!next) return nullptr;
    key = next;
  }
  return key;
}

}  // namespace

std::vector<uint8_t> PrinterUserDevModeRead(RegistryTree& tree, std::u16string_view printer) {
  RegistryKey* key = UserKeyFind(tree, false);
  if (!key) return {};
  std::vector<uint8_t> devMode = PrintValueBinary(*key, printer);
  // A record that fails the wholeness check is treated as absent, so callers never see a partial
  // record.
  if (!DevModeIsWhole(devMode)) devMode.clear();
  return devMode;
}

bool PrinterUserDevModeWrite(RegistryTree& tree, std::u16string_view printer, const std::vector<uint8_t>& devMode) {
  // The key is created only when there is something to store, so clearing a record that was never
  // set makes no keys and counts as success.
  RegistryKey* key = UserKeyFind(tree, !devMode.empty());
  if (!key) return devMode.empty();
  if (devMode.empty()) {
    tree.DeleteValue(*key, printer);
    return true;
  }
  PrintValueSetBinary(tree, *key, printer, devMode);
  return true;
}

std::vector<uint8_t> PrinterDefaultDevModeRead(const PrinterHandleObject& printer) {
  std::vector<uint8_t> devMode;
  // The status of the read is ignored; a deleted printer simply leaves the record empty.
  PrintDatabaseRead([&](RegistryTree& tree) -> DWORD {
    RegistryKey* key;
    if (DWORD found = PrinterHandleFindKey(tree, printer, key); found != ERROR_SUCCESS) return found;
    devMode = PrinterUserDevModeRead(tree, printer.name);
    if (devMode.empty()) devMode = PrinterRead(*key).devMode;
    return ERROR_SUCCESS;
  });
  return devMode;
}

}  // namespace kelo::platform
