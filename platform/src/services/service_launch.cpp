/*
 * Spawns the spoolsv program as a detached process whose output is appended to a log. Each pid it
 * starts is remembered, so ServiceProcessesReap can later collect them without blocking.
 */
#include "services/service_launch.h"

#include <cerrno>
#include <mutex>
#include <set>
#include <string>

#include "kelohost/unique_fd.h"
#include "process/child_environment.h"
#include "process/process_spawn.h"
#include "process/system_programs.h"
#include "services/service_record.h"
#include "win32/errors.h"

#include <fcntl.h>
#include <sys/wait.h>

namespace kelo::platform {
namespace {

std::mutex launchedLock;
std::set<pid_t> launched;  // guarded by launchedLock

// Maps the errno values that a failed open or spawn gives to the nearest Windows error; any other
// value becomes ERROR_GEN_FAILURE.
DWORD LaunchErrorFrom(int error) {
  switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case EACCES: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_GEN_FAILURE;
  }
}

}  // namespace

std::optional<ProcessIdentity> ServiceProcessLaunch() {
  SpawnPlan plan;
  auto program = PlatformProgramHostPath("spoolsv");
  if (!program) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return std::nullopt;
  }
  plan.program = *program;
  plan.arguments.push_back(*program);
  plan.environment = ChildEnvironment(u"C:\\Windows\\System32\\spoolsv.exe");
  plan.folder = std::string("/");  // a service holds no caller's folder busy
  plan.newSession = true;
  const kelo::host::UniqueFd log(open(ServiceFileHostPath("spooler.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  if (!log) {
    SetLastError(LaunchErrorFrom(errno));
    return std::nullopt;
  }
  // Standard input is empty, and both output and error go to the log.
  plan.streams = std::array<int, 3>{kEmptyStream, log.get(), log.get()};

  pid_t pid = -1;
  if (const int failed = ProcessSpawn(plan, &pid)) {
    SetLastError(LaunchErrorFrom(failed));
    return std::nullopt;
  }
  {
    std::lock_guard guard(launchedLock);
    // The pid is recorded before the identity check, so a child that ended at once is still reaped
    // later.
    launched.insert(pid);
  }
  auto identity = ProcessIdentityOf(pid);
  if (!identity) SetLastError(ERROR_PROCESS_ABORTED);  // it ended at once; its log says why
  return identity;
}

void ServiceProcessesReap() {
  std::lock_guard guard(launchedLock);
  for (auto it = launched.begin(); it != launched.end();) {
    const pid_t ended = waitpid(*it, nullptr, WNOHANG);
    // Drops a pid once it has been collected, or once waitpid reports it is no child of this
    // process (ECHILD); a child that still runs stays for the next call.
    it = ended == *it || (ended < 0 && errno == ECHILD) ? launched.erase(it) : std::next(it);
  }
}

}  // namespace kelo::platform
