// Kernel objects behind handles. Waitable objects keep their state under the one sync lock
// (wait.h), so that a wait over several objects sees and takes them all at one moment.
#pragma once

#include <cstdint>
#include <vector>

namespace kelo::platform {

struct Waiter;

class KernelObject {
 public:
  virtual ~KernelObject() = default;
};

class Waitable : public KernelObject {
 public:
  // Both are called with the sync lock held, for the thread `threadId`.
  virtual bool IsSignaledLocked(uint32_t threadId) const = 0;
  // Takes the object for the thread (auto-reset, semaphore count, mutex ownership); returns
  // true when the object was an abandoned mutex.
  virtual bool AcquireLocked(uint32_t threadId) = 0;

  // Threads blocked in a wait on this object; guarded by the sync lock.
  std::vector<Waiter*> waiters;
};

}  // namespace kelo::platform
