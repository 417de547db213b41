#include "kernel/handle_table.h"

#include <mutex>
#include <vector>

namespace kelo::platform {
namespace {

// Handles are multiples of 4, like the kernel's, and never 0 or -1.
constexpr uintptr_t kHandleStep = 4;

struct HandleTable {
  std::mutex lock;
  std::vector<std::shared_ptr<KernelObject>> slots;
  std::vector<size_t> freeSlots;
};

HandleTable& Table() {
  static auto* table = new HandleTable;  // outlives threads still running at exit
  return *table;
}

bool SlotOf(HANDLE handle, size_t* slot) {
  auto value = reinterpret_cast<uintptr_t>(handle);
  if (value == 0 || value % kHandleStep != 0) return false;
  *slot = value / kHandleStep - 1;
  return true;
}

}  // namespace

HANDLE HandleTableInsert(std::shared_ptr<KernelObject> object) {
  auto& table = Table();
  std::lock_guard guard(table.lock);
  size_t slot;
  if (!table.freeSlots.empty()) {
    slot = table.freeSlots.back();
    table.freeSlots.pop_back();
    table.slots[slot] = std::move(object);
  } else {
    slot = table.slots.size();
    table.slots.push_back(std::move(object));
  }
  return reinterpret_cast<HANDLE>((slot + 1) * kHandleStep);
}

std::shared_ptr<KernelObject> HandleTableGet(HANDLE handle) {
  size_t slot;
  if (!SlotOf(handle, &slot)) return nullptr;
  auto& table = Table();
  std::lock_guard guard(table.lock);
  return slot < table.slots.size() ? table.slots[slot] : nullptr;
}

std::shared_ptr<KernelObject> HandleTableRemove(HANDLE handle) {
  size_t slot;
  if (!SlotOf(handle, &slot)) return nullptr;
  auto& table = Table();
  std::lock_guard guard(table.lock);
  if (slot >= table.slots.size() || !table.slots[slot]) return nullptr;
  auto object = std::move(table.slots[slot]);
  table.slots[slot] = nullptr;
  table.freeSlots.push_back(slot);
  return object;
}

}  // namespace kelo::platform
