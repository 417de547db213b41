// A thread started by CreateThread: signalled when it ends, holding its exit code.
#pragma once

#include <condition_variable>

#include "kernel/object.h"
#include "win32/base.h"

namespace kelo::platform {

class ThreadObject final : public Waitable {
 public:
  ThreadObject(uint32_t threadId, DWORD initialSuspendCount) : id(threadId), suspendCount(initialSuspendCount) {}
  bool IsSignaledLocked(uint32_t) const override { return finished; }
  bool AcquireLocked(uint32_t) override { return false; }

  const uint32_t id;
  // Guarded by the sync lock.
  DWORD suspendCount;
  bool finished = false;
  DWORD exitCode = 259;  // STILL_ACTIVE
  std::condition_variable resumed;
};

}  // namespace kelo::platform
