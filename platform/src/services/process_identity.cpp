/*
 * Reads a process's state and start time from the first line of /proc/PID/stat.
 * ProcessIdentityLives compares both the id and the start time, so a later process that reuses the
 * id is not taken for the first one.
 */
#include "services/process_identity.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace kelo::platform {
namespace {

// The blank-separated fields after the command name, which is in parentheses and may itself
// hold blanks and parentheses: the state is the first, the start time the twentieth.
constexpr size_t kStateField = 0;
constexpr size_t kStartTimeField = 19;

// Skips runs of blanks before each field; an index past the last field gives an empty view.
std::string_view FieldAt(std::string_view fields, size_t index) {
  for (size_t i = 0;; ++i) {
    const size_t begin = fields.find_first_not_of(' ');
    if (begin == std::string_view::npos) return {};
    fields.remove_prefix(begin);
    const size_t end = std::min(fields.find(' '), fields.size());
    if (i == index) return fields.substr(0, end);
    fields.remove_prefix(end);
  }
}

}  // namespace

std::optional<ProcessIdentity> ProcessIdentityOf(pid_t pid) {
  if (pid <= 0) return std::nullopt;
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(file, stat);
  // The last ')' closes the command name even when the name holds parentheses; an unreadable file
  // leaves the line empty and the call ends here.
  const size_t nameEnd = stat.rfind(')');
  if (nameEnd == std::string::npos) return std::nullopt;
  const std::string_view fields = std::string_view(stat).substr(nameEnd + 1);
  const std::string_view state = FieldAt(fields, kStateField);
  // Z, X and x are the states of a process that has ended, whether or not it was collected.
  if (state.empty() || state == "Z" || state == "X" || state == "x") return std::nullopt;
  const std::string_view start = FieldAt(fields, kStartTimeField);
  ProcessIdentity identity{pid, 0};
  const auto [end, error] = std::from_chars(start.data(), start.data() + start.size(), identity.startTicks);
  if (start.empty() || error != std::errc() || end != start.data() + start.size()) return std::nullopt;
  return identity;
}

bool ProcessIdentityLives(const ProcessIdentity& identity) { return ProcessIdentityOf(identity.pid) == identity; }

}  // namespace kelo::platform
