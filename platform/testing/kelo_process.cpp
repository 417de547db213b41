#include "kelo_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <string_view>
#include <thread>

#include "kelo_test_support.h"

extern char** environ;

namespace kelo::testing {
namespace {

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
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> environment = root.empty() ? std::vector<std::string>{} : EnvironmentOnRoot(root);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), root.empty() ? environ : envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? pid : -1;
}

KeloResult KeloRun(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                   const std::string& root) {
  const std::string out = folder + "/run.out", err = folder + "/run.err";
  KeloResult result;
  const pid_t pid = KeloSpawn(program, args, out, err, root);
  if (pid < 0) return result;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (waitpid(pid, &status, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = kelo::testing::ReadHostFile(out);
  result.err = kelo::testing::ReadHostFile(err);
  return result;
}

void KeloStop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

}  // namespace kelo::testing
