/*
 * Ownership and count changes for mutexes and semaphores, each called with the sync lock held.
 */
#include "kernel/sync_objects.h"

#include "kernel/current_thread.h"

namespace kelo::platform {

bool MutexObject::AcquireLocked(uint32_t threadId) {
  if (owner_ == 0) {
    owner_ = threadId;
    // shared_from_this needs the mutex to be held by a shared_ptr; only the first acquire puts it
    // on the thread's ownership list.
    CurrentThreadTrackMutexLocked(shared_from_this());
  }
  ++recursion_;
  // Abandonment is reported once, to the first thread that takes the mutex after it.
  const bool wasAbandoned = abandoned_;
  abandoned_ = false;
  return wasAbandoned;
}

bool MutexObject::ReleaseLocked(uint32_t threadId) {
  if (owner_ != threadId || recursion_ == 0) return false;
  if (--recursion_ == 0) {
    owner_ = 0;
    CurrentThreadUntrackMutexLocked(this);
  }
  return true;
}

void MutexObject::AbandonLocked() {
  owner_ = 0;
  recursion_ = 0;
  abandoned_ = true;
}

bool SemaphoreObject::ReleaseLocked(LONG releaseCount, LONG* previous) {
  // Checked as a difference so count_ + releaseCount cannot overflow: with maximum 5 and count 3,
  // a release of 2 is accepted and one of 3 is refused.
  if (releaseCount <= 0 || releaseCount > maximum_ - count_) return false;
  if (previous) *previous = count_;
  count_ += releaseCount;
  return true;
}

}  // namespace kelo::platform
