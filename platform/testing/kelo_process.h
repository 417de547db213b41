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
pid_t KeloSpawn(const std::string& program, std::vector<std::string> args, const std::string& outPath, const std::string& errPath);

// Runs `program` with `args` to its end, its output kept in files of `folder`.
KeloResult KeloRun(const std::string& program, const std::vector<std::string>& args, const std::string& folder);

// Ends a program KeloSpawn started: SIGTERM, then waits for it.
void KeloStop(pid_t pid);

}  // namespace kelo::testing
