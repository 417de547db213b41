/*
 * Implements the shared event log and the formatters that turn command, notify and scroll
 * parameters into the short text lines the window tests compare.
 */
#include "window_test_support.h"

namespace kelo::testing {

void EventLog::Add(std::string event) {
  std::lock_guard guard(lock_);
  events_.push_back(std::move(event));
}

std::vector<std::string> EventLog::Take() {
  std::lock_guard guard(lock_);
  std::vector<std::string> taken;
  // Swapping under the lock empties the log in one step, so an event added from the windows'
  // thread at the same moment lands in either this batch or the next.
  taken.swap(events_);
  return taken;
}

std::string DescribeCommand(WPARAM wParam) { return "command " + std::to_string(LOWORD(wParam)) + " " + std::to_string(HIWORD(wParam)); }

std::string DescribeNotify(const NMHDR& header) {
  return "notify " + std::to_string(header.idFrom) + " " + std::to_string(static_cast<int>(header.code));
}

std::string DescribeScroll(const char* kind, WPARAM wParam) {
  // The position is read through short, so a high word of 65535 prints as -1.
  return std::string(kind) + " " + std::to_string(LOWORD(wParam)) + " " + std::to_string(static_cast<short>(HIWORD(wParam)));
}

HINSTANCE TestModule() { return GetModuleHandleW(nullptr); }

}  // namespace kelo::testing
