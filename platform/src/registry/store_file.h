// The registry on disk: the store file ROOT/registry/registry.dat (store_format.h) and the
// lock file ROOT/registry/registry.lock beside it. Several processes share them: every call
// reads the store under an advisory lock on the lock file, and a change is written to a
// temporary file that is flushed and renamed over the store, so that neither a crash nor a
// concurrent reader ever meets half a registry.
#pragma once

#include <functional>

#include "registry/registry_tree.h"

namespace kelo::platform {

enum class StoreAccess { kRead, kWrite };

// Runs `work` on the tree as stored now, holding the lock (shared to read, exclusive to
// write) until the call returns. When writing, a tree that `work` changed and answered with
// ERROR_SUCCESS is saved first. Errors of its own: ERROR_REGISTRY_IO_FAILED when the files
// cannot be read or written, ERROR_REGISTRY_CORRUPT for a store it must not touch.
LSTATUS StoreTransact(StoreAccess access, const std::function<LSTATUS(RegistryTree&)>& work);

}  // namespace kelo::platform
