#include "kelo_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <string_view>

#include "kelo_test_support.h"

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
    if (!std::string_view(*entry).starts_with("KELO_ROOT=")) entries.emplace_back(*entry);
  }
  entries.push_back("KELO_ROOT=" + root);
  return entries;
}

}  // namespace

pid_t KeloSpawn(const std::string& program, std::vector<std::string> args, const std::string& outPath, const std::string& errPath,
                const std::string& root) {
  std::string path = program;
  std::vector<char*> argv = {path.data()};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!outPath.empty()) posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!errPath.empty()) posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> environment = root.empty() ? std::vector<std::string>{} : EnvironmentOnRoot(root);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), root.empty() ? environ : envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? pid : -1;
}

int KeloFinish(pid_t pid) {
  if (pid <= 0) return -1;
  int status = 0;
  if (!WaitForCondition([&] { return waitpid(pid, &status, WNOHANG) == pid; }, kProgramBound)) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

KeloResult KeloRun(const std::string& program, const std::vector<std::string>& args, const std::string& folder, const std::string& root,
                   const std::string& name) {
  const std::string out = folder + "/" + name + ".out", err = folder + "/" + name + ".err";
  KeloResult result;
  result.exitCode = KeloFinish(KeloSpawn(program, args, out, err, root));
  result.out = ReadHostFile(out);
  result.err = ReadHostFile(err);
  return result;
}

int KeloStop(pid_t pid, int signal) {
  if (pid <= 0) return -1;
  kill(pid, signal);
  return KeloFinish(pid);
}

}  // namespace kelo::testing
