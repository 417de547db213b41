/*
 * Runs a body on a thread of its own whose message queue exists before the constructor returns,
 * and passes the body's result back through a promise. The destructor posts WM_QUIT until the body
 * has returned, then joins the thread.
 */
#include "window_thread.h"

namespace kelo::testing {

WindowThread::WindowThread(std::function<INT_PTR()> body) : future_(result_.get_future()) {
  std::promise<void> started;
  auto running = started.get_future();
  // started is a constructor local captured by reference; the constructor waits on it, so it
  // outlives every use on the thread.
  thread_ = std::thread([this, body = std::move(body), &started] {
    threadId_ = GetCurrentThreadId();
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // makes the thread's queue
    started.set_value();
    result_.set_value(body());
  });
  running.wait();
}

WindowThread::~WindowThread() {
  if (future_.valid() && future_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    while (future_.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
  }
  thread_.join();
}

std::optional<INT_PTR> WindowThread::Wait(std::chrono::milliseconds bound) {
  if (!future_.valid()) return std::nullopt;
  if (future_.wait_for(bound) != std::future_status::ready) return std::nullopt;
  return future_.get();
}

}  // namespace kelo::testing
