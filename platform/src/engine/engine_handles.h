// Handles of the graphics objects (surfaces, palettes, devices, device contexts). A value is
// never given out twice in a process, so a stale or foreign handle is refused, never taken
// for a newer object.
#pragma once

#include <memory>

#include "win32/base.h"
#include "win32/errors.h"

namespace kelo::platform {

class EngineObject {
 public:
  virtual ~EngineObject() = default;
};

void* EngineHandleInsert(std::shared_ptr<EngineObject> object);
std::shared_ptr<EngineObject> EngineHandleGet(const void* handle);
// Removes the handle if it names an object of type T; the object lives on while anything
// else still holds it. Null with ERROR_INVALID_HANDLE otherwise.
template <typename T>
std::shared_ptr<T> EngineHandleRemoveAs(const void* handle);

// Looks a handle up as an object of type T; null with ERROR_INVALID_HANDLE when the handle
// is unknown or names another kind of object.
template <typename T>
std::shared_ptr<T> EngineHandleGetAs(const void* handle) {
  auto object = std::dynamic_pointer_cast<T>(EngineHandleGet(handle));
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

// Removes the handle when `belongs` accepts its object; returns the object, or null.
std::shared_ptr<EngineObject> EngineHandleRemoveIf(const void* handle, bool (*belongs)(const EngineObject&));

template <typename T>
std::shared_ptr<T> EngineHandleRemoveAs(const void* handle) {
  auto object = std::dynamic_pointer_cast<T>(
      EngineHandleRemoveIf(handle, [](const EngineObject& candidate) { return dynamic_cast<const T*>(&candidate) != nullptr; }));
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

}  // namespace kelo::platform
