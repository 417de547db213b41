// The log of the spooler tests' port monitor (platform/tests/spool/test_monitor.cpp): one
// line per call it took, in the machine's C:\testmon\log.txt.
#pragma once

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "kelo_test_support.h"

namespace kelo::testing {

// The lines logged so far; `logHostPath` is the host path of C:\testmon\log.txt.
inline std::vector<std::string> TestMonitorLog(const std::string& logHostPath) {
  std::istringstream text(ReadHostFile(logHostPath));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

inline bool TestMonitorLogged(const std::string& logHostPath, const std::string& line) {
  const auto lines = TestMonitorLog(logHostPath);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace kelo::testing
