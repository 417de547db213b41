#include "debug/machine_problem.h"

#include <cstdio>
#include <mutex>
#include <set>

#include "win32/debug.h"

namespace kelo::platform {

void MachineProblemReport(const std::string& text) {
  static std::mutex lock;
  static auto* said = new std::set<std::string>;
  {
    std::lock_guard guard(lock);
    if (!said->insert(text).second) return;
  }
  std::fprintf(stderr, "kelo: %s\n", text.c_str());
  OutputDebugStringA(("machine: " + text + "\n").c_str());
}

}  // namespace kelo::platform
