// The kelo program started by a test: to its end, or left running until the test stops it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace kelo::testing {

struct KeloResult {
  int exitCode = -1;  // -1 when it did not end within 20 s (it is killed then)
  std::string out;
  std::string err;
};

// Starts `program` with `args`, its output going to `outPath` and `errPath`; -1 on failure.
// It runs on the machine `root` when one is given, else on the test's (KELO_ROOT).
pid_t KeloSpawn(const std::string& program, std::vector<std::string> args, const std::string& outPath, const std::string& errPath,
                const std::string& root = "");

// Runs `program` with `args` to its end, its output kept in files of `folder`; on the
// machine `root` as KeloSpawn.
KeloResult KeloRun(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                   const std::string& root = "");

// Ends a program KeloSpawn started: SIGTERM, then waits for it.
void KeloStop(pid_t pid);

}  // namespace kelo::testing
