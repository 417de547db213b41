// Events, mutexes and semaphores: their state and how a wait takes them.
#pragma once

#include <memory>

#include "kernel/object.h"
#include "win32/base.h"

namespace kelo::platform {

class EventObject final : public Waitable {
 public:
  EventObject(bool manualReset, bool signaled) : manualReset_(manualReset), signaled_(signaled) {}
  bool IsSignaledLocked(uint32_t) const override { return signaled_; }
  bool AcquireLocked(uint32_t) override {
    if (!manualReset_) signaled_ = false;
    return false;
  }
  void SetLocked(bool signaled) { signaled_ = signaled; }

 private:
  const bool manualReset_;
  bool signaled_;
};

// Taken only by the calling thread, whose ownership list keeps the mutex (current_thread.h).
class MutexObject final : public Waitable, public std::enable_shared_from_this<MutexObject> {
 public:
  bool IsSignaledLocked(uint32_t threadId) const override { return owner_ == 0 || owner_ == threadId; }
  bool AcquireLocked(uint32_t threadId) override;
  // Returns false when the caller does not own the mutex.
  bool ReleaseLocked(uint32_t threadId);
  // The owning thread ended: the next thread to take the mutex is told it was abandoned.
  void AbandonLocked();

 private:
  uint32_t owner_ = 0;
  uint32_t recursion_ = 0;
  bool abandoned_ = false;
};

class SemaphoreObject final : public Waitable {
 public:
  SemaphoreObject(LONG count, LONG maximum) : count_(count), maximum_(maximum) {}
  bool IsSignaledLocked(uint32_t) const override { return count_ > 0; }
  bool AcquireLocked(uint32_t) override {
    --count_;
    return false;
  }
  // Returns false, changing nothing, when the count would pass the maximum.
  bool ReleaseLocked(LONG releaseCount, LONG* previous);

 private:
  LONG count_;
  const LONG maximum_;
};

}  // namespace kelo::platform
