#include "services/service_launch.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "kelo_platform.h"
#include "machine/root.h"
#include "services/service_record.h"
#include "win32/errors.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace kelo::platform {
namespace {

constexpr char kServiceProgram[] = "spoolsv";

std::mutex launchedLock;
std::set<pid_t> launched;  // guarded by launchedLock

// The program beside the library this code is in.
std::string ServiceProgramPath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&ServiceProcessLaunch), &info) == 0 || !info.dli_fname) return kServiceProgram;
  std::error_code ignored;
  const auto library = std::filesystem::absolute(info.dli_fname, ignored);
  return (library.parent_path() / kServiceProgram).string();
}

// This process's environment with KELO_ROOT naming its machine root as an absolute path: the
// root may have been set by KeloPlatformSetRoot, and the service does not run in this
// process's folder.
std::vector<std::string> ServiceEnvironment() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry && *entry; ++entry) {
    if (!std::string_view(*entry).starts_with("KELO_ROOT=")) entries.emplace_back(*entry);
  }
  std::error_code ignored;
  entries.push_back("KELO_ROOT=" + std::filesystem::absolute(RootPath(), ignored).string());
  return entries;
}

DWORD LaunchErrorFrom(int error) {
  switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case EACCES: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_GEN_FAILURE;
  }
}

// Frees the spawn settings however the launch ends.
struct SpawnSettings {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSettings() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSettings() {
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;
};

}  // namespace

std::optional<ProcessIdentity> ServiceProcessLaunch() {
  std::string program = ServiceProgramPath();
  const std::string log = ServiceFileHostPath("spooler.log");
  std::vector<std::string> environment = ServiceEnvironment();
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  char* argv[] = {program.data(), nullptr};

  SpawnSettings settings;
  posix_spawn_file_actions_addopen(&settings.actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&settings.actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&settings.actions, 1, 2);
  posix_spawn_file_actions_addclosefrom_np(&settings.actions, 3);
  posix_spawn_file_actions_addchdir_np(&settings.actions, "/");
  // A service owes nothing to the caller's terminal, signal mask or ignored signals: an
  // ignored SIGTERM would be lost to its wait for the stop signals.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&settings.attributes, &none);
  posix_spawnattr_setsigdefault(&settings.attributes, &all);
  posix_spawnattr_setflags(&settings.attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  if (const int failed = posix_spawn(&pid, program.c_str(), &settings.actions, &settings.attributes, argv, envp.data())) {
    SetLastError(LaunchErrorFrom(failed));
    return std::nullopt;
  }
  {
    std::lock_guard guard(launchedLock);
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
    it = ended == *it || (ended < 0 && errno == ECHILD) ? launched.erase(it) : std::next(it);
  }
}

}  // namespace kelo::platform
