/*
 * Keeps kernel objects in a vector of slots guarded by one mutex, with a handle equal to (slot +
 * 1) * 4: slot 0 is 4 and slot 2 is 12. Lookups divide back to the slot and refuse values off that
 * grid or past the end. Removing a handle empties its slot and pushes it on a free list that the
 * next insert takes from the back. As a result, a closed handle's value can come back naming a new
 * object.
 */
#include "kernel/handle_table.h"

#include <mutex>
#include <vector>

namespace kelo::platform {
namespace {

// Handles are multiples of 4, like the kernel's, and never 0 or -1.
constexpr uintptr_t kHandleStep = 4;

struct Slot {
  std::shared_ptr<KernelObject> object;
  bool inheritable = false;
};

struct HandleTable {
  std::mutex lock;
  std::vector<Slot> slots;
  std::vector<size_t> freeSlots;
};

HandleTable& Table() {
  // Never deleted, so lookups during process exit still find a live table.
  static auto* table = new HandleTable;  // outlives threads still running at exit
  return *table;
}

bool SlotOf(HANDLE handle, size_t* slot) {
  auto value = reinterpret_cast<uintptr_t>(handle);
  // 0 and any value not a multiple of 4, including -1, name no slot.
  if (value == 0 || value % kHandleStep != 0) return false;
  *slot = value / kHandleStep - 1;
  return true;
}

// Calls `visit` with the live slot of `handle` under the table's lock; false when there is none.
template <typename F>
bool WithSlot(HANDLE handle, F&& visit) {
  size_t slot;
  if (!SlotOf(handle, &slot)) return false;
  auto& table = Table();
  std::lock_guard guard(table.lock);
  if (slot >= table.slots.size() || !table.slots[slot].object) return false;
  visit(table.slots[slot]);
  return true;
}

}  // namespace

HANDLE HandleTableInsert(std::shared_ptr<KernelObject> object, bool inheritable) {
  auto& table = Table();
  std::lock_guard guard(table.lock);
  size_t slot;
  if (!table.freeSlots.empty()) {
    slot = table.freeSlots.back();
    table.freeSlots.pop_back();
    // The most recently freed slot is reused first.
    table.slots[slot] = Slot{std::move(object), inheritable};
  } else {
    slot = table.slots.size();
    table.slots.push_back(Slot{std::move(object), inheritable});
  }
  return reinterpret_cast<HANDLE>((slot + 1) * kHandleStep);
}

std::shared_ptr<KernelObject> HandleTableGet(HANDLE handle) {
  size_t slot;
  if (!SlotOf(handle, &slot)) return nullptr;
  auto& table = Table();
  std::lock_guard guard(table.lock);
  // An emptied slot yields null, just like an unknown one.
  return slot < table.slots.size() ? table.slots[slot].object : nullptr;
}

bool HandleTableInheritable(HANDLE handle, bool* inheritable) {
  return WithSlot(handle, [&](Slot& slot) { *inheritable = slot.inheritable; });
}

bool HandleTableSetInheritable(HANDLE handle, bool inheritable) {
  return WithSlot(handle, [&](Slot& slot) { slot.inheritable = inheritable; });
}

std::shared_ptr<KernelObject> HandleTableRemove(HANDLE handle) {
  size_t slot;
  if (!SlotOf(handle, &slot)) return nullptr;
  auto& table = Table();
  std::lock_guard guard(table.lock);
  if (slot >= table.slots.size() || !table.slots[slot].object) return nullptr;
  // The object is moved out, so if the caller holds the last reference, it is destroyed after the
  // table's lock is released.
  auto object = std::move(table.slots[slot].object);
  table.slots[slot] = Slot{};
  table.freeSlots.push_back(slot);
  return object;
}

}  // namespace kelo::platform
