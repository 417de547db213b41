// What the window tests share: a log of the messages and notifications that test windows
// receive, written by their procedures on the windows' thread and read by the test.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "win32.h"

namespace kelo::testing {

class EventLog {
 public:
  void Add(std::string event);
  // The events since the last Take, oldest first.
  std::vector<std::string> Take();

 private:
  std::mutex lock_;
  std::vector<std::string> events_;
};

// A readable line for a WM_COMMAND, WM_NOTIFY or scroll message: "command 1006 0" (id and
// notification code), "notify 1014 -101" (id and code as a signed number), "hscroll 3 40"
// (code and position).
std::string DescribeCommand(WPARAM wParam);
std::string DescribeNotify(const NMHDR& header);
std::string DescribeScroll(const char* kind, WPARAM wParam);

// The test program's own module, which carries the test dialogs.
HINSTANCE TestModule();

}  // namespace kelo::testing
