/*
 * Gives each thread an id drawn lazily from a shared counter starting at 1000, unless one was
 * adopted in advance. It also keeps a thread-local list of the mutexes the thread owns. When that
 * record is destroyed at thread exit, each listed mutex still alive is marked abandoned and its
 * waiters notified under the sync lock.
 */
#include "kernel/current_thread.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "kernel/sync_objects.h"
#include "kernel/wait.h"

namespace kelo::platform {
namespace {

std::atomic<uint32_t> nextThreadId{1000};

// Abandons what the thread still owns when it ends, as the kernel does.
struct ThreadRecord {
  uint32_t id = 0;
  std::vector<std::weak_ptr<MutexObject>> ownedMutexes;

  ~ThreadRecord() {
    std::lock_guard guard(SyncLock());
    // Weak pointers let a mutex that was already freed be skipped instead of kept alive.
    for (auto& weak : ownedMutexes) {
      if (auto mutex = weak.lock()) {
        mutex->AbandonLocked();
        WaitableNotifyLocked(*mutex);
      }
    }
  }
};

thread_local ThreadRecord currentThread;

}  // namespace

uint32_t ThreadIdAllocate() { return nextThreadId.fetch_add(1); }

uint32_t CurrentThreadId() {
  // An id of 0 means none has been given yet.
  if (currentThread.id == 0) currentThread.id = ThreadIdAllocate();
  return currentThread.id;
}

void CurrentThreadAdoptId(uint32_t threadId) { currentThread.id = threadId; }

void CurrentThreadTrackMutexLocked(const std::shared_ptr<MutexObject>& mutex) { currentThread.ownedMutexes.push_back(mutex); }

void CurrentThreadUntrackMutexLocked(const MutexObject* mutex) {
  auto& owned = currentThread.ownedMutexes;
  // Entries whose mutex no longer exists are dropped along with the one being released.
  owned.erase(std::remove_if(owned.begin(), owned.end(),
                             [&](const std::weak_ptr<MutexObject>& weak) {
                               auto locked = weak.lock();
                               return !locked || locked.get() == mutex;
                             }),
              owned.end());
}

}  // namespace kelo::platform
