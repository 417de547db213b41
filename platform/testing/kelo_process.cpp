/*
 * Runs the kelo program as a child process through posix_spawn. Its stdout and stderr can go to
 * files or pipes, and KELO_ROOT can be set for it. KeloSpawn starts a process and KeloFinish reaps
 * it within kProgramBound, killing it if it hangs, so every spawn must end in KeloFinish or
 * KeloStop. KeloRun captures output through files, and KeloRunPiped reads it live under the same
 * deadline.
 */
#include "kelo_process.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <string_view>

#include "kelo_test_support.h"

// The process environment, copied or passed as it is to children.
extern char** environ;

namespace kelo::testing {
namespace {

// Long enough for any program of the tests on a loaded machine; a program still running then
// is hung.
constexpr auto kProgramBound = std::chrono::seconds(60);

// This process's environment with KELO_ROOT naming `root`.
std::vector<std::string> EnvironmentOnRoot(const std::string& root) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) {
    // Any inherited KELO_ROOT is dropped, so the child sees exactly one, the one naming root.
    if (!std::string_view(*entry).starts_with("KELO_ROOT=")) entries.emplace_back(*entry);
  }
  entries.push_back("KELO_ROOT=" + root);
  return entries;
}

// Starts `program` with `actions` applied to its descriptors; -1 on failure.
pid_t SpawnWith(const std::string& program, std::vector<std::string> args, const posix_spawn_file_actions_t& actions,
                const std::string& root) {
  std::string path = program;
  // argv[0] is the program path. The strings live in path, args and environment until posix_spawn
  // returns, since the char pointers point into them.
  std::vector<char*> argv = {path.data()};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // An empty root passes this process's environment on unchanged.
  std::vector<std::string> environment = root.empty() ? std::vector<std::string>{} : EnvironmentOnRoot(root);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), root.empty() ? environ : envp.data());
  // posix_spawn returns an error number rather than -1, so it is turned into -1 here.
  return failed == 0 ? pid : -1;
}

}  // namespace

pid_t KeloSpawn(const std::string& program, std::vector<std::string> args, const std::string& outPath, const std::string& errPath,
                const std::string& root) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // An empty path leaves the child with this process's descriptor. Files are created with mode
  // 0600 and truncated.
  if (!outPath.empty()) posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!errPath.empty()) posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const pid_t pid = SpawnWith(program, std::move(args), actions, root);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int KeloFinish(pid_t pid) {
  if (pid <= 0) return -1;
  int status = 0;
  // waitpid is polled without blocking until it reaps the process. On timeout the process is
  // killed, and the blocking wait reaps it so that no zombie is left.
  if (!WaitForCondition([&] { return waitpid(pid, &status, WNOHANG) == pid; }, kProgramBound)) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A death by signal maps to 128 plus the signal number, so SIGTERM (15) gives 143. Anything else
  // gives -1.
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

KeloResult KeloRun(const std::string& program, const std::vector<std::string>& args, const std::string& folder, const std::string& root,
                   const std::string& name) {
  const std::string out = folder + "/" + name + ".out", err = folder + "/" + name + ".err";
  KeloResult result;
  // The output files are read only after the process has ended, so they are complete.
  result.exitCode = KeloFinish(KeloSpawn(program, args, out, err, root));
  result.out = ReadHostFile(out);
  result.err = ReadHostFile(err);
  return result;
}

KeloResult KeloRunPiped(const std::string& program, const std::vector<std::string>& args, const std::string& root) {
  KeloResult result;
  int out[2], err[2];
  // O_CLOEXEC keeps the pipe ends out of the child except through the dup2 actions, which give the
  // child plain descriptors 1 and 2.
  if (pipe2(out, O_CLOEXEC) != 0) return result;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  const pid_t pid = SpawnWith(program, args, actions, root);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write ends must be closed, or end-of-file would never arrive on the read ends.
  close(out[1]);
  close(err[1]);
  pollfd open[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* texts[2] = {&result.out, &result.err};
  const auto deadline = std::chrono::steady_clock::now() + kProgramBound;
  bool cutOff = false;
  // Reading continues until both pipes reach end-of-file or the deadline passes. A failed spawn
  // skips the loop, and KeloFinish then gives -1.
  while (pid > 0 && (open[0].fd >= 0 || open[1].fd >= 0)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      cutOff = true;
      break;
    }
    // An interrupted poll just retries. Any other error ends reading.
    if (poll(open, 2, static_cast<int>(left)) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (open[i].fd < 0 || open[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = read(open[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        texts[i]->append(buffer, static_cast<size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(open[i].fd);
        open[i].fd = -1;
      }
    }
  }
  // Read ends still open after a cutoff or a poll error are closed here.
  for (const pollfd& end : open) {
    if (end.fd >= 0) close(end.fd);
  }
  result.exitCode = KeloFinish(pid);
  if (cutOff) {
    result.exitCode = -1;
    result.err += "(its output was still open after it ended: a process it left running holds it)\n";
  }
  return result;
}

int KeloStop(pid_t pid, int signal) {
  if (pid <= 0) return -1;
  // The process is reaped after the signal, and its exit code follows KeloFinish's mapping.
  kill(pid, signal);
  return KeloFinish(pid);
}

}  // namespace kelo::testing
