/*
 * Wraps the registry store so the spooler reads and changes its database in one transaction per
 * call. It finds and creates keys below HKLM by walking the names RegistryPathSplit gives, removes
 * whole subtrees, and converts typed values to and from raw bytes. Readers give nothing or an
 * empty result when a value is missing or has another type, instead of converting it. Writers
 * store only REG_SZ, REG_DWORD, REG_MULTI_SZ or REG_BINARY, and every string is UTF-16LE with a
 * terminating NUL, built by PrintStringBytes.
 */
#include "spooler/print_database.h"

#include "registry/registry_path.h"
#include "registry/store_file.h"
#include "win32/errors.h"
#include "win32/registry.h"

namespace kelo::platform {
namespace {

// Adapts a DWORD-returning callback to StoreTransact's LSTATUS form and back; `access` picks a
// read or a write transaction.
DWORD Transact(StoreAccess access, const std::function<DWORD(RegistryTree&)>& work) {
  const LSTATUS status = StoreTransact(access, [&](RegistryTree& tree) { return static_cast<LSTATUS>(work(tree)); });
  return static_cast<DWORD>(status);
}

}  // namespace

DWORD PrintDatabaseRead(const std::function<DWORD(RegistryTree&)>& work) { return Transact(StoreAccess::kRead, work); }
DWORD PrintDatabaseWrite(const std::function<DWORD(RegistryTree&)>& work) { return Transact(StoreAccess::kWrite, work); }

// An unsplittable path or any missing name gives null, and nothing is created. If the split yields
// no names, the HKLM root itself is returned.
RegistryKey* PrintKeyFind(RegistryTree& tree, std::u16string_view path) {
  std::vector<std::u16string_view> names;
  if (RegistryPathSplit(path, names) != ERROR_SUCCESS) return nullptr;
  RegistryKey* key = &tree.Root(RegistryRoot::kLocalMachine);
  for (auto name : names) {
    key = key->FindSubkey(name);
    if (!key) return nullptr;
  }
  return key;
}

RegistryKey* PrintKeyCreate(RegistryTree& tree, std::u16string_view path) {
  std::vector<std::u16string_view> names;
  if (RegistryPathSplit(path, names) != ERROR_SUCCESS) return nullptr;
  RegistryKey* key = &tree.Root(RegistryRoot::kLocalMachine);
  for (auto name : names) {
    // Every name is checked, even of keys that already exist. Parents created before a bad name
    // stay in the tree only if the caller's transaction still answers ERROR_SUCCESS.
    if (!RegistryKeyNameIsValid(name)) return nullptr;
    RegistryKey* next = key->FindSubkey(name);
    if (!next) next = tree.CreateSubkey(*key, name);
    if (!next) return nullptr;
    key = next;
  }
  return key;
}

void PrintKeyDelete(RegistryTree& tree, RegistryKey& key) {
  // Deepest keys first, without recursion: a key is removed once its subkeys are gone.
  std::vector<RegistryKey*> order{&key};
  // Breadth-first: `order` grows while it is walked, so index i reaches every key added below.
  // Walking it backwards removes each key after all its descendants; for A, A\B and A\B\C the
  // removal order is C, B, A.
  for (size_t i = 0; i < order.size(); ++i) {
    for (auto& [name, subkey] : order[i]->subkeys) order.push_back(subkey.get());
  }
  for (auto it = order.rbegin(); it != order.rend(); ++it) tree.RemoveLeaf(**it);
}

std::optional<std::u16string> PrintValueString(const RegistryKey& key, std::u16string_view name) {
  const RegistryValue* value = key.FindValue(name);
  // REG_EXPAND_SZ is returned as plain text; %NAME% parts are not expanded.
  if (!value || (value->type != REG_SZ && value->type != REG_EXPAND_SZ)) return std::nullopt;
  return PrintStringFromBytes(value->data);
}

std::optional<DWORD> PrintValueDword(const RegistryKey& key, std::u16string_view name) {
  const RegistryValue* value = key.FindValue(name);
  // Only exactly four bytes of REG_DWORD count, read little-endian, so 2C 01 00 00 gives 300.
  if (!value || value->type != REG_DWORD || value->data.size() != 4) return std::nullopt;
  // The top byte is widened to DWORD before its shift so a byte of 0x80 or more does not shift
  // into int's sign bit.
  return static_cast<DWORD>(value->data[0] | (value->data[1] << 8) | (value->data[2] << 16) | (static_cast<DWORD>(value->data[3]) << 24));
}

std::vector<std::u16string> PrintValueMultiString(const RegistryKey& key, std::u16string_view name) {
  std::vector<std::u16string> list;
  const RegistryValue* value = key.FindValue(name);
  if (!value || value->type != REG_MULTI_SZ) return list;
  std::u16string current;
  // Reads UTF-16LE units in pairs. A NUL ends the current string, and a NUL with no string pending
  // ends the list, so a\0bc\0\0 gives {"a","bc"}. An empty item in the middle therefore ends the
  // list there, and an odd trailing byte is ignored.
  for (size_t i = 0; i + 1 < value->data.size(); i += 2) {
    const auto unit = static_cast<char16_t>(value->data[i] | (value->data[i + 1] << 8));
    if (unit != 0) {
      current.push_back(unit);
    } else if (current.empty()) {
      break;  // the list's end
    } else {
      list.push_back(std::move(current));
      current.clear();
    }
  }
  // Data lacking the closing NULs still yields its last string.
  if (!current.empty()) list.push_back(std::move(current));
  return list;
}

std::vector<uint8_t> PrintValueBinary(const RegistryKey& key, std::u16string_view name) {
  const RegistryValue* value = key.FindValue(name);
  // A missing value or one of another type gives an empty vector, the same as an empty REG_BINARY
  // value.
  return value && value->type == REG_BINARY ? value->data : std::vector<uint8_t>();
}

void PrintValueSetString(RegistryTree& tree, RegistryKey& key, std::u16string_view name, std::u16string_view text) {
  tree.SetValue(key, name, REG_SZ, PrintStringBytes(text));
}

void PrintValueSetDword(RegistryTree& tree, RegistryKey& key, std::u16string_view name, DWORD value) {
  // Little-endian, the order PrintValueDword reads back.
  tree.SetValue(key, name, REG_DWORD,
                {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
                 static_cast<uint8_t>(value >> 24)});
}

void PrintValueSetMultiString(RegistryTree& tree, RegistryKey& key, std::u16string_view name, const std::vector<std::u16string>& list) {
  std::vector<uint8_t> data;
  for (const auto& item : list) {
    const auto bytes = PrintStringBytes(item);
    data.insert(data.end(), bytes.begin(), bytes.end());
  }
  // Each item already ends in its own NUL from PrintStringBytes; these two zero bytes add the
  // closing one, so {"a","bc"} becomes a\0bc\0\0 in UTF-16LE.
  data.push_back(0);
  data.push_back(0);
  tree.SetValue(key, name, REG_MULTI_SZ, std::move(data));
}

void PrintValueSetBinary(RegistryTree& tree, RegistryKey& key, std::u16string_view name, std::vector<uint8_t> data) {
  tree.SetValue(key, name, REG_BINARY, std::move(data));
}

// Low byte first for each unit. A NUL inside `text` is copied as is, so PrintStringFromBytes stops
// reading there.
std::vector<uint8_t> PrintStringBytes(std::u16string_view text) {
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() * 2 + 2);
  for (char16_t unit : text) {
    bytes.push_back(static_cast<uint8_t>(unit));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

std::u16string PrintStringFromBytes(const std::vector<uint8_t>& data) {
  std::u16string text;
  for (size_t i = 0; i + 1 < data.size(); i += 2) {
    const auto unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

}  // namespace kelo::platform
