/*
 * Keeps one process-wide table that maps handle values to shared engine objects, with a single
 * mutex guarding it. Insert hands out the next value from a counter that starts at kFirstHandle
 * and only grows by kHandleStep, so a removed value is not reused. Get returns a shared owner of
 * the object. RemoveIf takes the object out only when the caller's test accepts it.
 */
#include "engine/engine_handles.h"

#include <mutex>
#include <unordered_map>

namespace kelo::platform {
namespace {

// Far above the small values of the stock objects; multiples of 4 like other handles.
constexpr uintptr_t kFirstHandle = 0x10000;
constexpr uintptr_t kHandleStep = 4;

// Both fields are read and changed only while lock is held; next is the value the following insert
// hands out.
struct HandleTable {
  std::mutex lock;
  uintptr_t next = kFirstHandle;
  std::unordered_map<uintptr_t, std::shared_ptr<EngineObject>> objects;
};

HandleTable& Table() {
  static auto* table = new HandleTable;  // outlives threads still running at exit
  return *table;
}

}  // namespace

void* EngineHandleInsert(std::shared_ptr<EngineObject> object) {
  auto& table = Table();
  std::lock_guard guard(table.lock);
  const uintptr_t value = table.next;
  table.next += kHandleStep;
  table.objects.emplace(value, std::move(object));
  return reinterpret_cast<void*>(value);
}

std::shared_ptr<EngineObject> EngineHandleGet(const void* handle) {
  auto& table = Table();
  std::lock_guard guard(table.lock);
  auto found = table.objects.find(reinterpret_cast<uintptr_t>(handle));
  // An unknown handle gives null. A found one gives the caller its own shared owner, so the object
  // stays alive even if another thread removes the handle.
  return found == table.objects.end() ? nullptr : found->second;
}

std::shared_ptr<EngineObject> EngineHandleRemoveIf(const void* handle, bool (*belongs)(const EngineObject&)) {
  auto& table = Table();
  std::lock_guard guard(table.lock);
  auto found = table.objects.find(reinterpret_cast<uintptr_t>(handle));
  // The test runs under the table's mutex, which is not recursive, so it must not call back into
  // these functions.
  if (found == table.objects.end() || !belongs(*found->second)) return nullptr;
  // Moving out before erasing hands the table's ownership to the caller without another reference
  // count change.
  auto object = std::move(found->second);
  table.objects.erase(found);
  return object;
}

}  // namespace kelo::platform
