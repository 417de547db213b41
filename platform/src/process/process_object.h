// A child process started by CreateProcess: a waitable object signalled when the process
// ends, and its main thread, which the caller holds as a handle of its own. A watcher thread
// per process waits for its end without taking it, then reaps it under the sync lock: until
// then its id stays its own, so TerminateProcess never signals a stranger.
#pragma once

#include <memory>
#include <optional>

#include "kernel/object.h"
#include "kernel/thread_object.h"
#include "win32/base.h"

#include <sys/types.h>

namespace kelo::platform {

class ProcessObject final : public Waitable {
 public:
  explicit ProcessObject(pid_t processId);

  bool IsSignaledLocked(uint32_t) const override { return finished_; }
  bool AcquireLocked(uint32_t) override { return false; }

  // Both with the sync lock held. STILL_ACTIVE while the process runs.
  DWORD ExitCodeLocked() const { return exitCode_; }
  // Kills the process, which then reports `exitCode`; false when it has ended already.
  bool TerminateLocked(DWORD exitCode);

  // Starts the watcher; when it cannot start, the process is killed and reaped, and false
  // returned with the last error set.
  static bool Watch(const std::shared_ptr<ProcessObject>& process);

  const pid_t pid;
  const std::shared_ptr<ThreadObject> mainThread;

 private:
  void Reap();

  // Guarded by the sync lock.
  bool finished_ = false;
  DWORD exitCode_;
  std::optional<DWORD> terminateCode_;
};

}  // namespace kelo::platform
