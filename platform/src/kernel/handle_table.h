// The process's handle table: a handle is a small tagged number that names a slot, so a
// stale or foreign handle is refused instead of dereferenced.
#pragma once

#include <memory>

#include "win32/base.h"
#include "win32/errors.h"
#include "kernel/object.h"

namespace kelo::platform {

// A handle is inherited by child processes when `inheritable` (HANDLE_FLAG_INHERIT); the
// flag belongs to the handle, not to the object.
HANDLE HandleTableInsert(std::shared_ptr<KernelObject> object, bool inheritable = false);
std::shared_ptr<KernelObject> HandleTableGet(HANDLE handle);
// Both return false for a handle that names nothing.
bool HandleTableInheritable(HANDLE handle, bool* inheritable);
bool HandleTableSetInheritable(HANDLE handle, bool inheritable);
// Removes the handle; the object lives on while anything else still holds it.
std::shared_ptr<KernelObject> HandleTableRemove(HANDLE handle);

// Looks a handle up as an object of type T; sets ERROR_INVALID_HANDLE and returns null
// when the handle is unknown or names another kind of object.
template <typename T>
std::shared_ptr<T> HandleTableGetAs(HANDLE handle) {
  auto object = std::dynamic_pointer_cast<T>(HandleTableGet(handle));
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

}  // namespace kelo::platform
