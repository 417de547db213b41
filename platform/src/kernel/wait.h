// The one lock that guards the state of every waitable object, and the waits over them.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "kernel/object.h"
#include "win32/base.h"

namespace kelo::platform {

// A thread blocked in a wait; signalling an object wakes each of its waiters.
struct Waiter {
  std::condition_variable wake;
};

std::mutex& SyncLock();

// Wakes every thread waiting on `object`; call with the sync lock held after it may have
// become signalled.
void WaitableNotifyLocked(Waitable& object);

// Waits for one (or all) of `objects`, taking what it waits for. Returns the Win32 wait
// result: WAIT_OBJECT_0 + i, WAIT_ABANDONED_0 + i or WAIT_TIMEOUT.
DWORD WaitForObjects(const std::shared_ptr<Waitable>* objects, DWORD count, bool waitAll, DWORD milliseconds);

}  // namespace kelo::platform
