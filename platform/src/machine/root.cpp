/*
 * Holds the machine's root folder on the host, chosen lazily from the environment, and lets the
 * exported calls set or read it. RootPath and both exported calls share one lock-guarded state;
 * setting an empty root clears it so the next RootPath picks a default again.
 */
#include "machine/root.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "kelo_platform.h"

namespace kelo::platform {
namespace {

struct RootState {
  std::mutex lock;
  std::string path;
  std::string exported;  // the C string KeloPlatformGetRoot hands out
};

RootState& State() {
  // Never freed, so it stays valid during static destruction.
  static auto* state = new RootState;
  return *state;
}

std::string DefaultRoot() {
  // KELO_ROOT first, then XDG_STATE_HOME/kelo, HOME/.local/state/kelo, last /tmp/kelo; empty
  // variables are skipped.
  if (const char* root = std::getenv("KELO_ROOT"); root && *root) return root;
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state) return std::string(state) + "/kelo";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/state/kelo";
  return "/tmp/kelo";
}

void LayOutMachine(const std::string& root) {
  std::error_code ignored;
  // Errors are ignored, and the root is used even when the folders could not be made.
  std::filesystem::create_directories(root + "/c/windows/system32", ignored);
  std::filesystem::create_directories(root + "/c/windows/temp", ignored);
}

}  // namespace

std::string RootPath() {
  auto& state = State();
  std::lock_guard guard(state.lock);
  // Trailing slashes are trimmed, but a root of "/" is kept.
  if (state.path.empty()) {
    state.path = DefaultRoot();
    while (state.path.size() > 1 && state.path.back() == '/') state.path.pop_back();
    LayOutMachine(state.path);
  }
  return state.path;
}

}  // namespace kelo::platform

extern "C" {

KELO_IMPORT void KeloPlatformSetRoot(const char* hostPath) {
  auto& state = kelo::platform::State();
  std::lock_guard guard(state.lock);
  state.path = hostPath ? hostPath : "";
  while (state.path.size() > 1 && state.path.back() == '/') state.path.pop_back();
  if (state.path.empty()) {
    unsetenv("KELO_ROOT");
    return;  // the default is chosen again on next use
  }
  // Exporting KELO_ROOT makes DefaultRoot, here and in processes that inherit this environment,
  // choose the same root.
  setenv("KELO_ROOT", state.path.c_str(), 1);
  kelo::platform::LayOutMachine(state.path);
}

KELO_IMPORT const char* KeloPlatformGetRoot(void) {
  // RootPath takes the same non-recursive lock, so it runs before the guard below.
  std::string root = kelo::platform::RootPath();
  auto& state = kelo::platform::State();
  std::lock_guard guard(state.lock);
  state.exported = root;
  // The pointer stays valid until the next call replaces exported.
  return state.exported.c_str();
}

}  // extern "C"
