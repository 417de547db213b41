// The registry in memory: four root keys, each key with its subkeys in enumeration order and
// its values in the order they were first set. Every key has an id that is never reused, so
// a handle remembers a key by id and finds out when the key has gone.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "win32/base.h"

namespace kelo::platform {

// Key and value names compare without regard to ASCII case, as their upper-case forms do,
// which is also the order subkeys enumerate in.
int RegistryNameCompare(std::u16string_view a, std::u16string_view b);

struct RegistryNameLess {
  using is_transparent = void;
  bool operator()(std::u16string_view a, std::u16string_view b) const { return RegistryNameCompare(a, b) < 0; }
};

constexpr size_t kRegistryMaxKeyName = 255;      // units of one path component
constexpr size_t kRegistryMaxValueName = 16383;  // units
constexpr size_t kRegistryMaxValueData = 16 * 1024 * 1024;
constexpr size_t kRegistryMaxDepth = 512;  // levels below a root

enum class RegistryRoot : uint8_t { kClassesRoot, kCurrentUser, kLocalMachine, kUsers };
constexpr size_t kRegistryRootCount = 4;

// Root keys have the fixed ids 1 to 4; ids of other keys start above the reserved range.
constexpr uint64_t RegistryRootId(RegistryRoot root) { return static_cast<uint64_t>(root) + 1; }
constexpr uint64_t kRegistryFirstKeyId = 16;
constexpr uint64_t kRegistryKeyIdLimit = uint64_t{1} << 62;  // far beyond any use; keeps id + 1 exact

struct RegistryValue {
  std::u16string name;
  DWORD type = 0;
  std::vector<uint8_t> data;
};

struct RegistryKey {
  uint64_t id = 0;
  RegistryKey* parent = nullptr;
  size_t depth = 0;  // 0 for a root
  std::u16string name;
  uint64_t lastWriteTime = 0;  // FILETIME units
  std::map<std::u16string, std::unique_ptr<RegistryKey>, RegistryNameLess> subkeys;
  std::vector<RegistryValue> values;

  RegistryKey* FindSubkey(std::u16string_view subkeyName) const;
  const RegistryValue* FindValue(std::u16string_view valueName) const;
};

class RegistryTree {
 public:
  RegistryTree();
  ~RegistryTree();
  RegistryTree(const RegistryTree&) = delete;
  RegistryTree& operator=(const RegistryTree&) = delete;

  RegistryKey& Root(RegistryRoot root) { return roots_[static_cast<size_t>(root)]; }
  const RegistryKey& Root(RegistryRoot root) const { return roots_[static_cast<size_t>(root)]; }

  // The key with this id, or null once it has been deleted (or never existed).
  RegistryKey* Find(uint64_t id) const;

  // Adds a subkey under a free name with the given id; null when the name is taken, the id
  // is in use or out of range, or the key would lie too deep. Used to rebuild a stored tree.
  RegistryKey* Attach(RegistryKey& parent, std::u16string name, uint64_t id, uint64_t lastWriteTime);

  // Creates a subkey with a fresh id and the current time; null when the name is taken or
  // the key would lie too deep.
  RegistryKey* CreateSubkey(RegistryKey& parent, std::u16string_view name);
  // Removes a key that has no subkeys; roots stay.
  void RemoveLeaf(RegistryKey& key);

  void SetValue(RegistryKey& key, std::u16string_view name, DWORD type, std::vector<uint8_t> data);
  // Adds a value under a free name without touching times; false when the name is taken.
  bool AttachValue(RegistryKey& key, RegistryValue value);
  bool DeleteValue(RegistryKey& key, std::u16string_view name);

  uint64_t nextKeyId() const { return nextKeyId_; }
  void RaiseNextKeyId(uint64_t id) {
    if (id > nextKeyId_ && id <= kRegistryKeyIdLimit) nextKeyId_ = id;
  }
  // True once anything was created, set or deleted since the tree was built.
  bool changed() const { return changed_; }

  // Every non-root key, each after its parent, subkeys in enumeration order.
  std::vector<const RegistryKey*> KeysParentFirst() const;

 private:
  std::array<RegistryKey, kRegistryRootCount> roots_;
  std::unordered_map<uint64_t, RegistryKey*> byId_;
  uint64_t nextKeyId_ = kRegistryFirstKeyId;
  bool changed_ = false;
};

// The current time as a FILETIME count (100 ns units since 1601).
uint64_t RegistryNow();

}  // namespace kelo::platform
