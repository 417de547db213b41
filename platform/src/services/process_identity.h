// A process named so that a later process given the same id is never taken for it: its id
// and the moment it started (clock ticks after boot, from /proc/PID/stat).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace kelo::platform {

struct ProcessIdentity {
  pid_t pid = 0;
  uint64_t startTicks = 0;
  bool operator==(const ProcessIdentity&) const = default;
};

// The process with this id as it is now; none when no such process runs (one that has ended
// but was not yet collected by its parent counts as ended).
std::optional<ProcessIdentity> ProcessIdentityOf(pid_t pid);

// Whether the very process `identity` names still runs.
bool ProcessIdentityLives(const ProcessIdentity& identity);

}  // namespace kelo::platform
