// Programs started by a test (the kelo program, the services it runs, helper programs): run to
// their end, or left running until the test stops them. Every wait is bounded.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <string>
#include <vector>

namespace kelo::testing {

struct KeloResult {
  int exitCode = -1;  // as KeloFinish gives it
  std::string out;
  std::string err;
};

// Starts `program` with `args`, its output going to `outPath` and `errPath` (an empty path
// leaves that output the test's own); -1 on failure. It runs on the machine `root` when one is
// given, else on the test's (KELO_ROOT).
pid_t KeloSpawn(const std::string& program, std::vector<std::string> args, const std::string& outPath = "", const std::string& errPath = "",
                const std::string& root = "");

// Waits for a program KeloSpawn started to end: its exit code, 128 + the signal that ended it,
// or -1 when it did not end within a generous bound (it is killed then) or never started.
int KeloFinish(pid_t pid);

// Runs `program` with `args` to its end, its output kept in the files `name`.out and
// `name`.err of `folder`; on the machine `root` as KeloSpawn.
KeloResult KeloRun(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                   const std::string& root = "", const std::string& name = "run");

// Runs `program` with `args` to its end as KeloRun does, its output read through pipes until
// they close. A process it leaves running that kept a descriptor of them would hold them open:
// then the output is cut off after the same bound as KeloFinish's, exitCode is -1 and `err`
// ends saying so.
KeloResult KeloRunPiped(const std::string& program, const std::vector<std::string>& args, const std::string& root = "");

// Ends a program KeloSpawn started: sends `signal`, then waits for it as KeloFinish does.
int KeloStop(pid_t pid, int signal = SIGTERM);

}  // namespace kelo::testing
