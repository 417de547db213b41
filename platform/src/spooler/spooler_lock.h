// The spooler lock: one advisory lock on ROOT/spooler/spooler.lock that every process holds
// while it reads (shared) or changes (exclusive) the job files, and while it makes a change
// of several steps. Taken before the registry's own lock, never after it, and never twice
// by one thread.
#pragma once

#include "kelohost/unique_fd.h"

namespace kelo::platform {

class SpoolerLock {
 public:
  enum class Mode { kShared, kExclusive };
  explicit SpoolerLock(Mode mode);
  SpoolerLock(const SpoolerLock&) = delete;
  SpoolerLock& operator=(const SpoolerLock&) = delete;

  // False when the lock file could not be opened or locked (reported to the debugger
  // output); the caller then fails with ERROR_GEN_FAILURE.
  bool held() const { return static_cast<bool>(lock_); }

 private:
  kelo::host::UniqueFd lock_;
};

}  // namespace kelo::platform
