/*
 * Keys are owned by their parent's subkeys map, and roots by the tree, while byId_ indexes every
 * live key by id for handle lookups. CreateSubkey, RemoveLeaf, SetValue and DeleteValue stamp
 * times and set changed_. Attach and AttachValue rebuild a stored tree without either, and Attach
 * raises nextKeyId_ past each id it takes.
 */
#include "registry/registry_tree.h"

#include <algorithm>
#include <chrono>

namespace kelo::platform {
namespace {

char16_t UpperAscii(char16_t unit) { return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 32) : unit; }

// FILETIME of the Unix epoch.
constexpr uint64_t kUnixEpochFileTime = 116444736000000000ULL;

}  // namespace

// Upper-case forms are compared, so "a_" sorts after "AZ" because '_' follows 'Z'. Non-ASCII units
// compare by raw value, and a prefix comes first, so "Run" precedes "RunOnce".
int RegistryNameCompare(std::u16string_view a, std::u16string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const char16_t x = UpperAscii(a[i]);
    const char16_t y = UpperAscii(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

uint64_t RegistryNow() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
  // Adds 100 ns ticks since 1970 to the epoch offset, so one second past 1970 gives
  // 116444736010000000. A clock before 1970 clamps to the epoch.
  return kUnixEpochFileTime + static_cast<uint64_t>(std::max<int64_t>(ticks, 0));
}

RegistryKey* RegistryKey::FindSubkey(std::u16string_view subkeyName) const {
  auto found = subkeys.find(subkeyName);
  return found == subkeys.end() ? nullptr : found->second.get();
}

// Values are a vector in first-set order, searched linearly with the same case rule as subkeys.
const RegistryValue* RegistryKey::FindValue(std::u16string_view valueName) const {
  for (const auto& value : values) {
    if (RegistryNameCompare(value.name, valueName) == 0) return &value;
  }
  return nullptr;
}

RegistryTree::RegistryTree() {
  for (size_t i = 0; i < kRegistryRootCount; ++i) {
    roots_[i].id = RegistryRootId(static_cast<RegistryRoot>(i));
    byId_[roots_[i].id] = &roots_[i];
  }
}

RegistryTree::~RegistryTree() = default;

RegistryKey* RegistryTree::Find(uint64_t id) const {
  auto found = byId_.find(id);
  return found == byId_.end() ? nullptr : found->second;
}

RegistryKey* RegistryTree::Attach(RegistryKey& parent, std::u16string name, uint64_t id, uint64_t lastWriteTime) {
  if (id < kRegistryFirstKeyId || id >= kRegistryKeyIdLimit || byId_.contains(id) || parent.depth >= kRegistryMaxDepth) return nullptr;
  if (parent.FindSubkey(name)) return nullptr;
  auto key = std::make_unique<RegistryKey>();
  key->id = id;
  key->parent = &parent;
  key->depth = parent.depth + 1;
  key->name = name;
  key->lastWriteTime = lastWriteTime;
  RegistryKey* added = key.get();
  parent.subkeys.emplace(std::move(name), std::move(key));
  // byId_ holds a raw pointer to the key owned by the parent's map, so RemoveLeaf must erase both.
  byId_[id] = added;
  // This keeps fresh ids from CreateSubkey clear of a rebuilt tree's ids.
  RaiseNextKeyId(id + 1);
  return added;
}

RegistryKey* RegistryTree::CreateSubkey(RegistryKey& parent, std::u16string_view name) {
  const uint64_t now = RegistryNow();
  RegistryKey* key = Attach(parent, std::u16string(name), nextKeyId_, now);
  if (!key) return nullptr;
  // The parent's time changes only when a key was actually added.
  parent.lastWriteTime = now;
  changed_ = true;
  return key;
}

void RegistryTree::RemoveLeaf(RegistryKey& key) {
  if (!key.parent || !key.subkeys.empty()) return;
  RegistryKey& parent = *key.parent;
  // The id entry goes while the key still exists, so byId_ keeps no pointer to a destroyed key.
  byId_.erase(key.id);
  parent.subkeys.erase(key.name);  // destroys the key
  parent.lastWriteTime = RegistryNow();
  changed_ = true;
}

// Replaces the type and data of a value whose name matches in any case, or else appends one.
// Either way, the key's time and changed_ are set.
void RegistryTree::SetValue(RegistryKey& key, std::u16string_view name, DWORD type, std::vector<uint8_t> data) {
  auto existing = std::find_if(key.values.begin(), key.values.end(),
                               [&](const RegistryValue& value) { return RegistryNameCompare(value.name, name) == 0; });
  if (existing != key.values.end()) {
    existing->type = type;
    existing->data = std::move(data);  // the first spelling of the name stays
  } else {
    key.values.push_back(RegistryValue{std::u16string(name), type, std::move(data)});
  }
  key.lastWriteTime = RegistryNow();
  changed_ = true;
}

bool RegistryTree::AttachValue(RegistryKey& key, RegistryValue value) {
  if (key.FindValue(value.name)) return false;
  key.values.push_back(std::move(value));
  return true;
}

bool RegistryTree::DeleteValue(RegistryKey& key, std::u16string_view name) {
  auto existing = std::find_if(key.values.begin(), key.values.end(),
                               [&](const RegistryValue& value) { return RegistryNameCompare(value.name, name) == 0; });
  if (existing == key.values.end()) return false;
  key.values.erase(existing);
  key.lastWriteTime = RegistryNow();
  changed_ = true;
  return true;
}

std::vector<const RegistryKey*> RegistryTree::KeysParentFirst() const {
  std::vector<const RegistryKey*> keys;
  for (const auto& root : roots_) {
    const size_t start = keys.size();
    for (const auto& [name, subkey] : root.subkeys) keys.push_back(subkey.get());
    // Breadth-first: every key is listed after its parent, with no recursion.
    for (size_t i = start; i < keys.size(); ++i) {
      // This loop ranges over a key's map rather than the vector, so push_back growing keys does
      // not disturb it.
      for (const auto& [name, subkey] : keys[i]->subkeys) keys.push_back(subkey.get());
    }
  }
  return keys;
}

}  // namespace kelo::platform
