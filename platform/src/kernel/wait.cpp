/*
 * Waits on waitable objects under one process-wide lock. A wait first tries to take what it needs;
 * if that fails and time is allowed, it hangs one Waiter on each object's list, and each
 * signalling path calls WaitableNotifyLocked, which wakes every listed waiter to try again. Object
 * state and waiter lists are touched only with SyncLock held.
 */
#include "kernel/wait.h"

#include <algorithm>
#include <chrono>

#include "kernel/current_thread.h"
#include "win32/sync.h"

namespace kelo::platform {

std::mutex& SyncLock() {
  // Never freed, so the lock stays valid during static destruction.
  static auto* lock = new std::mutex;  // used by threads that may outlive static destruction
  return *lock;
}

void WaitableNotifyLocked(Waitable& object) {
  // Each waiter has its own condition variable and one thread, so notify_one wakes exactly that
  // thread.
  for (Waiter* waiter : object.waiters) waiter->wake.notify_one();
}

namespace {

// Tries to satisfy the wait at this moment; returns the wait result or WAIT_TIMEOUT.
DWORD TryTakeLocked(const std::shared_ptr<Waitable>* objects, DWORD count, bool waitAll, uint32_t threadId) {
  if (waitAll) {
    // All are checked before any is taken, so a wait-all takes every object or none.
    for (DWORD i = 0; i < count; ++i) {
      if (!objects[i]->IsSignaledLocked(threadId)) return WAIT_TIMEOUT;
    }
    DWORD abandonedIndex = count;
    for (DWORD i = 0; i < count; ++i) {
      if (objects[i]->AcquireLocked(threadId) && abandonedIndex == count) abandonedIndex = i;
    }
    // The lowest abandoned index is reported: with mutexes 1 and 2 abandoned, WAIT_ABANDONED_0 +
    // 1.
    return abandonedIndex == count ? WAIT_OBJECT_0 : WAIT_ABANDONED_0 + abandonedIndex;
  }
  // Wait-any takes only the first signalled object in list order: with 0 and 2 signalled,
  // WAIT_OBJECT_0 + 0.
  for (DWORD i = 0; i < count; ++i) {
    if (objects[i]->IsSignaledLocked(threadId)) {
      return objects[i]->AcquireLocked(threadId) ? WAIT_ABANDONED_0 + i : WAIT_OBJECT_0 + i;
    }
  }
  return WAIT_TIMEOUT;
}

}  // namespace

DWORD WaitForObjects(const std::shared_ptr<Waitable>* objects, DWORD count, bool waitAll, DWORD milliseconds) {
  const uint32_t threadId = CurrentThreadId();
  // The deadline is fixed before the lock is taken, so time spent getting the lock counts against
  // the timeout.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  std::unique_lock lock(SyncLock());

  DWORD result = TryTakeLocked(objects, count, waitAll, threadId);
  // A zero timeout only polls.
  if (result != WAIT_TIMEOUT || milliseconds == 0) return result;

  Waiter waiter;
  // The lists hold a pointer to this stack object, so it is taken off every list below before
  // returning.
  for (DWORD i = 0; i < count; ++i) objects[i]->waiters.push_back(&waiter);
  for (;;) {
    if (milliseconds == INFINITE) {
      waiter.wake.wait(lock);
    } else if (waiter.wake.wait_until(lock, deadline) == std::cv_status::timeout) {
      // One last try after the deadline, so a signal that arrives with the timeout still wins.
      result = TryTakeLocked(objects, count, waitAll, threadId);
      break;
    }
    // A wake may be spurious or another thread may have taken the object first, so the loop
    // retries.
    result = TryTakeLocked(objects, count, waitAll, threadId);
    if (result != WAIT_TIMEOUT) break;
  }
  for (DWORD i = 0; i < count; ++i) {
    auto& list = objects[i]->waiters;
    list.erase(std::remove(list.begin(), list.end(), &waiter), list.end());
  }
  return result;
}

}  // namespace kelo::platform
