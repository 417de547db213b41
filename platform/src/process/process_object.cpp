/*
 * Follows a spawned child until it ends. Watch starts a detached thread that holds a shared
 * pointer to the object and runs Reap. Reap first waits with WNOWAIT, which leaves the child
 * unreaped so its pid cannot be reused. It then reaps under the sync lock, turns the status into a
 * Windows code, and marks both the process and its main thread signalled. TerminateLocked runs
 * under the same lock and checks finished_, so it never signals a pid that has been reaped.
 */
#include "process/process_object.h"

#include <cerrno>
#include <csignal>
#include <mutex>
#include <system_error>
#include <thread>

#include "kernel/wait.h"
#include "process/exit_code.h"
#include "win32/errors.h"
#include "win32/sync.h"

#include <sys/wait.h>

namespace kelo::platform {
namespace {

// The code of a process that someone else reaped (the host's SIGCHLD ignored): it ended,
// how is unknown.
constexpr DWORD kUnknownEndCode = 1;

}  // namespace

ProcessObject::ProcessObject(pid_t processId)
    : pid(processId), mainThread(std::make_shared<ThreadObject>(static_cast<uint32_t>(processId), 0)), exitCode_(STILL_ACTIVE) {}

bool ProcessObject::TerminateLocked(DWORD exitCode) {
  if (finished_) return false;
  // The first terminate code wins: a later call still kills, but keeps the earlier code.
  if (!terminateCode_) terminateCode_ = exitCode;
  kill(pid, SIGKILL);
  return true;
}

void ProcessObject::Reap() {
  siginfo_t info{};
  while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  std::lock_guard guard(SyncLock());
  int status = 0;
  pid_t reaped;
  while ((reaped = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  // If waitpid did not return this pid, because another reaper took the child, the end is recorded
  // as kUnknownEndCode.
  exitCode_ = reaped == pid ? ExitCodeFromStatus(status, terminateCode_) : kUnknownEndCode;
  finished_ = true;
  mainThread->exitCode = exitCode_;
  mainThread->finished = true;
  WaitableNotifyLocked(*this);
  WaitableNotifyLocked(*mainThread);
}

bool ProcessObject::Watch(const std::shared_ptr<ProcessObject>& process) {
  try {
    std::thread([process] { process->Reap(); }).detach();
    return true;
  } catch (const std::system_error&) {
    kill(process->pid, SIGKILL);
    while (waitpid(process->pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
}

}  // namespace kelo::platform
