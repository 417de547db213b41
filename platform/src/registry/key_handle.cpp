/*
 * Maps HKEY values to key ids and rights. The four predefined roots are recognised by value and
 * carry every key-specific right. Any other key handle is a RegistryKeyObject in the handle table,
 * with rights fixed when KeyHandleOpen made it. Callers resolve a handle to a KeyRef first, then
 * turn its id into a live key with KeyHandleFindKey inside a store transaction.
 */
#include "registry/key_handle.h"

#include "kernel/handle_table.h"
#include "registry/registry_tree.h"
#include "win32/errors.h"
#include "win32/files.h"

namespace kelo::platform {
namespace {

constexpr REGSAM kKeySpecificRights = 0x003F;
constexpr REGSAM kMaximumAllowed = 0x02000000;

class RegistryKeyObject : public KernelObject {
 public:
  RegistryKeyObject(uint64_t keyId, REGSAM access) : ref{keyId, access} {}
  const KeyRef ref;
};

bool RootOf(HKEY key, KeyRef& ref) {
  RegistryRoot root;
  if (key == HKEY_CLASSES_ROOT) {
    root = RegistryRoot::kClassesRoot;
  } else if (key == HKEY_CURRENT_USER) {
    root = RegistryRoot::kCurrentUser;
  } else if (key == HKEY_LOCAL_MACHINE) {
    root = RegistryRoot::kLocalMachine;
  } else if (key == HKEY_USERS) {
    root = RegistryRoot::kUsers;
  } else {
    return false;
  }
  ref = KeyRef{RegistryRootId(root), kKeySpecificRights};
  return true;
}

// Keeps the specific bits asked for and adds what generic rights map to. GENERIC_ALL or
// kMaximumAllowed grant all of them, and GENERIC_READ grants the specific part of KEY_READ.
REGSAM SpecificRights(REGSAM desired) {
  REGSAM rights = desired & kKeySpecificRights;
  if (desired & (GENERIC_ALL | kMaximumAllowed)) rights |= kKeySpecificRights;
  if (desired & GENERIC_READ) rights |= KEY_READ & kKeySpecificRights;
  if (desired & GENERIC_WRITE) rights |= KEY_WRITE & kKeySpecificRights;
  return rights;
}

}  // namespace

bool KeyHandleResolve(HKEY key, KeyRef& ref) {
  if (RootOf(key, ref)) return true;
  auto object = std::dynamic_pointer_cast<RegistryKeyObject>(HandleTableGet(key));
  if (!object) return false;
  ref = object->ref;
  return true;
}

HKEY KeyHandleOpen(uint64_t keyId, REGSAM desired) {
  return static_cast<HKEY>(HandleTableInsert(std::make_shared<RegistryKeyObject>(keyId, SpecificRights(desired))));
}

LSTATUS KeyHandleFindKey(const RegistryTree& tree, const KeyRef& ref, REGSAM needed, RegistryKey*& key) {
  // The lookup comes first, so a deleted key reports ERROR_KEY_DELETED even to a handle lacking
  // rights. A needed value of 0 always passes.
  key = tree.Find(ref.keyId);
  if (!key) return ERROR_KEY_DELETED;
  if ((ref.access & needed) != needed) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

bool KeyHandleClose(HKEY key) {
  KeyRef ignored;
  if (RootOf(key, ignored)) return true;
  // The type check keeps RegCloseKey from removing a handle to another kind of kernel object.
  if (!std::dynamic_pointer_cast<RegistryKeyObject>(HandleTableGet(key))) return false;
  return HandleTableRemove(key) != nullptr;
}

}  // namespace kelo::platform
