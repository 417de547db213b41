// Starts a host program as a child process: no descriptor of the caller reaches it but its
// three standard streams, and nothing runs in the child between its start and the program.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace kelo::platform {

// In `streams`: the child's descriptor in that place is a duplicate of this one.
constexpr int kEmptyStream = -1;  // an empty stream: reads find the end, writes go nowhere

struct SpawnPlan {
  std::string program;  // absolute host path
  std::vector<std::string> arguments;
  std::vector<std::string> environment;
  std::string folder;  // the child's current folder (absolute); empty: the caller's
  // The child's stdin, stdout and stderr (a descriptor or kEmptyStream); nothing: the caller's own.
  std::optional<std::array<int, 3>> streams;
  bool newSession = false;  // a session of its own, away from the caller's terminal
};

// Returns 0 and the child's id, or an errno value.
int ProcessSpawn(const SpawnPlan& plan, pid_t* pid);

}  // namespace kelo::platform
