// Edits of the registry tree inside one store transaction, so that a device's entries
// appear and disappear together for every process.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "registry/registry_tree.h"

namespace kelo::platform {

// The key at a "\"-separated path below `from`, or null.
RegistryKey* RegistryEditFind(RegistryKey& from, std::u16string_view path);
// The key at the path, created with its missing parents; null when the path is not valid.
RegistryKey* RegistryEditCreate(RegistryTree& tree, RegistryKey& from, std::u16string_view path);

// Removes the key with everything below it, then each parent left with neither subkeys
// nor values, up to the root.
void RegistryEditRemove(RegistryTree& tree, RegistryKey& key);

void RegistryEditSetString(RegistryTree& tree, RegistryKey& key, std::u16string_view name, std::u16string_view text);
void RegistryEditSetStrings(RegistryTree& tree, RegistryKey& key, std::u16string_view name, const std::vector<std::u16string>& texts);
void RegistryEditSetDword(RegistryTree& tree, RegistryKey& key, std::u16string_view name, DWORD number);

// A REG_SZ value's text up to its first NUL; nothing for another type or an odd length.
std::optional<std::u16string> RegistryEditGetString(const RegistryKey& key, std::u16string_view name);
// A REG_DWORD value; nothing for another type or length.
std::optional<DWORD> RegistryEditGetDword(const RegistryKey& key, std::u16string_view name);

}  // namespace kelo::platform
