#include "process/process_spawn.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

namespace kelo::platform {
namespace {

std::vector<char*> NullTerminated(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The spawn's file actions and attributes, released however the spawn ends.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    for (int fd : duplicates_) close(fd);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // Places the streams. Each source is first copied above the standard places, so that a
  // source that is itself 0, 1 or 2 is not overwritten before it is placed.
  int PlaceStreams(const std::array<int, 3>& streams) {
    static constexpr int kEmptyFlags[3] = {O_RDONLY, O_WRONLY, O_WRONLY};
    for (int place = 0; place < 3; ++place) {
      if (streams[place] == kEmptyStream) {
        if (const int error = posix_spawn_file_actions_addopen(&actions, place, "/dev/null", kEmptyFlags[place], 0)) return error;
        continue;
      }
      const int copy = fcntl(streams[place], F_DUPFD_CLOEXEC, 3);
      if (copy < 0) return errno;
      duplicates_.push_back(copy);
      if (const int error = posix_spawn_file_actions_adddup2(&actions, copy, place)) return error;
    }
    return 0;
  }

  // The child starts with no signal blocked and every signal at its default, whatever the
  // calling thread had: a Windows program inherits no signal handling, and an ignored SIGTERM
  // would be lost to a service's wait for its stop signals.
  int ResetSignals(bool newSession) {
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    if (const int error = posix_spawnattr_setsigmask(&attributes, &none)) return error;
    if (const int error = posix_spawnattr_setsigdefault(&attributes, &all)) return error;
    const short sessionFlag = newSession ? POSIX_SPAWN_SETSID : 0;
    return posix_spawnattr_setflags(&attributes, static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | sessionFlag));
  }

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;

 private:
  std::vector<int> duplicates_;
};

}  // namespace

int ProcessSpawn(const SpawnPlan& plan, pid_t* pid) {
  SpawnSetup setup;
  if (plan.streams) {
    if (const int error = setup.PlaceStreams(*plan.streams)) return error;
  }
  // Descriptors the host gave this process without close-on-exec stay here too.
  if (const int error = posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3)) return error;
  if (!plan.folder.empty()) {
    if (const int error = posix_spawn_file_actions_addchdir_np(&setup.actions, plan.folder.c_str())) return error;
  }
  if (const int error = setup.ResetSignals(plan.newSession)) return error;
  std::vector<std::string> arguments = plan.arguments;
  std::vector<std::string> environment = plan.environment;
  std::vector<char*> argv = NullTerminated(arguments);
  std::vector<char*> envp = NullTerminated(environment);
  return posix_spawn(pid, plan.program.c_str(), &setup.actions, &setup.attributes, argv.data(), envp.data());
}

}  // namespace kelo::platform
