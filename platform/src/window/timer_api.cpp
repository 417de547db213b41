// Timers: each is due every `elapse` milliseconds of the window system's clock and arrives
// as WM_TIMER when its thread looks for messages and finds none posted.
#include <algorithm>
#include <atomic>

#include "kernel/current_thread.h"
#include "window/message_queue.h"
#include "window/window_object.h"

using namespace kelo::platform;
using namespace kelo::platform::window;

namespace {

// Shorter intervals are raised to this, so SetTimer with 1 fires every 10 ms.
constexpr UINT kMinimumElapse = 10;  // USER_TIMER_MINIMUM

// Ids for windowless timers come from one counter shared by all threads, starting at 1.
UINT_PTR NextThreadTimerId() {
  static std::atomic<UINT_PTR> next{1};
  return next++;
}

}  // namespace

extern "C" {

KELO_IMPORT UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
  std::shared_ptr<ThreadQueue> queue;
  if (hWnd) {
    auto window = WindowGet(hWnd);
    if (!window) return 0;
    // Timers live in the calling thread's queue, so a window's timer may only be set on that
    // window's thread.
    if (window->threadId != CurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return 0;
    }
  } else {
    // The caller's id is ignored for windowless timers, so each such call makes a new timer.
    nIDEvent = NextThreadTimerId();
  }
  queue = QueueCurrent();
  const UINT elapse = std::max(uElapse, kMinimumElapse);
  std::lock_guard guard(queue->lock);
  auto existing =
      std::find_if(queue->timers.begin(), queue->timers.end(), [&](const Timer& t) { return t.hwnd == hWnd && t.id == nIDEvent; });
  const Timer timer{hWnd, nIDEvent, elapse, lpTimerFunc, ClockNow() + elapse};
  // The same window and id replace the timer, restarting its due time from now.
  if (existing != queue->timers.end()) {
    *existing = timer;
  } else {
    queue->timers.push_back(timer);
  }
  // Wakes a thread waiting on this queue so it takes the new due time into account.
  queue->wake.notify_all();
  return hWnd ? 1 : nIDEvent;
}

KELO_IMPORT BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
  auto queue = QueueCurrent();
  std::lock_guard guard(queue->lock);
  // Only the calling thread's queue is searched, so a timer set on another thread is not found.
  const size_t removed = std::erase_if(queue->timers, [&](const Timer& t) { return t.hwnd == hWnd && t.id == uIDEvent; });
  if (!removed) SetLastError(ERROR_INVALID_PARAMETER);
  return removed > 0;
}

}  // extern "C"
