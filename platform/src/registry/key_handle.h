// What an HKEY names: one of the predefined roots, or an open key in the process's handle
// table (a kernel object like any other, so CloseHandle and RegCloseKey both end it).
#pragma once

#include <cstdint>

#include "registry/registry_tree.h"
#include "win32/registry.h"

namespace kelo::platform {

struct KeyRef {
  uint64_t keyId = 0;
  REGSAM access = 0;  // specific rights only (KEY_QUERY_VALUE, ...)
};

// The key an HKEY names; false for a handle that is neither a root nor an open key.
bool KeyHandleResolve(HKEY key, KeyRef& ref);

// A new handle to the key with the rights asked for (generic rights mapped to key rights).
HKEY KeyHandleOpen(uint64_t keyId, REGSAM desired);

// The key a handle names in the tree: ERROR_KEY_DELETED once it is gone (whoever deleted
// it), ERROR_ACCESS_DENIED when the handle lacks any of the `needed` rights.
LSTATUS KeyHandleFindKey(const RegistryTree& tree, const KeyRef& ref, REGSAM needed, RegistryKey*& key);

// Ends an open key's handle; true for a root, which is never closed.
bool KeyHandleClose(HKEY key);

}  // namespace kelo::platform
