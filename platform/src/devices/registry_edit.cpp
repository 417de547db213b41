#include "devices/registry_edit.h"

#include "registry/registry_path.h"
#include "win32/errors.h"
#include "win32/registry.h"

namespace kelo::platform {
namespace {

void AppendUtf16(std::vector<uint8_t>& data, std::u16string_view text) {
  for (char16_t unit : text) {
    data.push_back(static_cast<uint8_t>(unit));
    data.push_back(static_cast<uint8_t>(unit >> 8));
  }
  data.push_back(0);
  data.push_back(0);
}

}  // namespace

RegistryKey* RegistryEditFind(RegistryKey& from, std::u16string_view path) {
  std::vector<std::u16string_view> names;
  if (RegistryPathSplit(path, names) != ERROR_SUCCESS) return nullptr;
  RegistryKey* key = &from;
  for (auto name : names) {
    key = key->FindSubkey(name);
    if (!key) return nullptr;
  }
  return key;
}

RegistryKey* RegistryEditCreate(RegistryTree& tree, RegistryKey& from, std::u16string_view path) {
  std::vector<std::u16string_view> names;
  if (RegistryPathSplit(path, names) != ERROR_SUCCESS) return nullptr;
  RegistryKey* key = &from;
  for (auto name : names) {
    RegistryKey* next = key->FindSubkey(name);
    if (!next) next = tree.CreateSubkey(*key, name);
    if (!next) return nullptr;
    key = next;
  }
  return key;
}

void RegistryEditRemove(RegistryTree& tree, RegistryKey& key) {
  if (!key.parent) return;
  RegistryKey* parent = key.parent;
  // Deepest keys first: collect breadth-first, remove in reverse.
  std::vector<RegistryKey*> keys{&key};
  for (size_t i = 0; i < keys.size(); ++i) {
    for (auto& [name, subkey] : keys[i]->subkeys) keys.push_back(subkey.get());
  }
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) tree.RemoveLeaf(**it);
  while (parent->parent && parent->subkeys.empty() && parent->values.empty()) {
    RegistryKey* above = parent->parent;
    tree.RemoveLeaf(*parent);
    parent = above;
  }
}

void RegistryEditSetString(RegistryTree& tree, RegistryKey& key, std::u16string_view name, std::u16string_view text) {
  std::vector<uint8_t> data;
  AppendUtf16(data, text);
  tree.SetValue(key, name, REG_SZ, std::move(data));
}

void RegistryEditSetStrings(RegistryTree& tree, RegistryKey& key, std::u16string_view name, const std::vector<std::u16string>& texts) {
  std::vector<uint8_t> data;
  for (const auto& text : texts) AppendUtf16(data, text);
  data.push_back(0);
  data.push_back(0);
  tree.SetValue(key, name, REG_MULTI_SZ, std::move(data));
}

void RegistryEditSetDword(RegistryTree& tree, RegistryKey& key, std::u16string_view name, DWORD number) {
  std::vector<uint8_t> data;
  for (int shift = 0; shift < 32; shift += 8) data.push_back(static_cast<uint8_t>(number >> shift));
  tree.SetValue(key, name, REG_DWORD, std::move(data));
}

std::optional<std::u16string> RegistryEditGetString(const RegistryKey& key, std::u16string_view name) {
  const RegistryValue* value = key.FindValue(name);
  if (!value || value->type != REG_SZ || value->data.size() % 2 != 0) return std::nullopt;
  std::u16string text;
  for (size_t i = 0; i < value->data.size(); i += 2) {
    const auto unit = static_cast<char16_t>(value->data[i] | (value->data[i + 1] << 8));
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

std::optional<DWORD> RegistryEditGetDword(const RegistryKey& key, std::u16string_view name) {
  const RegistryValue* value = key.FindValue(name);
  if (!value || value->type != REG_DWORD || value->data.size() != 4) return std::nullopt;
  return static_cast<DWORD>(value->data[0] | (value->data[1] << 8) | (value->data[2] << 16) | (static_cast<DWORD>(value->data[3]) << 24));
}

}  // namespace kelo::platform
