// A program's user-interface thread for tests and samples: runs a body (a dialog, a sheet, a
// message loop) on a thread of its own while the caller plays the person at the screen.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <thread>

#include "win32.h"

namespace kelo::testing {

class WindowThread {
 public:
  explicit WindowThread(std::function<INT_PTR()> body);
  // Ends a body still running with WM_QUIT (which ends every modal loop) and joins it.
  ~WindowThread();
  WindowThread(const WindowThread&) = delete;
  WindowThread& operator=(const WindowThread&) = delete;

  // The body's result once it returned; nothing when it did not return within the bound.
  std::optional<INT_PTR> Wait(std::chrono::milliseconds bound = std::chrono::seconds(20));

 private:
  std::promise<INT_PTR> result_;
  std::future<INT_PTR> future_;
  std::atomic<DWORD> threadId_{0};
  std::thread thread_;
};

}  // namespace kelo::testing
