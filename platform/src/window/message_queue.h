// The message queue of a thread: posted messages, messages sent from other threads (which
// the thread handles inside its message waits), tasks run on the thread for another one,
// its timers and its quit request. Also the window system's clock, which tests may advance.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "win32/window.h"

namespace kelo::platform::window {

// A message sent to a window of another thread, or a task to run there. The sender waits
// until it is done.
struct SentMessage {
  enum class State { kPending, kRunning, kDone, kAbandoned };
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  bool unicode = true;
  std::function<void()> task;  // when set, run instead of a message
  LRESULT result = 0;
  State state = State::kPending;
  uint32_t senderThread = 0;
};

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT elapse;
  TIMERPROC procedure;
  int64_t due;  // on the window system's clock, in milliseconds
};

struct ThreadQueue {
  uint32_t threadId = 0;
  std::mutex lock;
  std::condition_variable wake;
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentMessage>> sent;
  std::vector<Timer> timers;
  bool quitPosted = false;
  int quitCode = 0;
  bool idle = false;   // the thread waits for messages with nothing left to handle
  bool ended = false;  // the thread is gone
  std::condition_variable idleChanged;
  // Owned by the thread itself.
  HWND focus = nullptr;
  HWND active = nullptr;
  bool shiftDown = false;
};

// The queue of a thread, made when first needed; null for a thread that has none.
std::shared_ptr<ThreadQueue> QueueOf(uint32_t threadId);
std::shared_ptr<ThreadQueue> QueueCurrent();
// Wakes every queue, e.g. when the clock moved.
void QueueWakeAll();

// Milliseconds on the window system's clock: a steady clock plus what tests advanced it by.
int64_t ClockNow();
void ClockAdvance(int64_t milliseconds);

bool QueuePost(ThreadQueue& queue, const MSG& message);

// Hands a message (or task) to the queue's thread and waits until that thread has handled
// it, handling messages sent to the calling thread meanwhile. With a bound, gives up after
// it when the message was not yet taken (false); a message being handled is always awaited.
bool QueueSendAndWait(ThreadQueue& target, const std::shared_ptr<SentMessage>& message, std::chrono::milliseconds bound);
constexpr std::chrono::milliseconds kNoBound{-1};

// Handles every message other threads sent to the calling thread. True when any was.
bool QueueHandleSent(ThreadQueue& queue);

// Fetches the next message for GetMessage/PeekMessage: handles sent messages first, then
// takes a posted message within the filter, then the quit request, then a due timer.
// Without wait, returns false when nothing is there.
bool QueueFetch(ThreadQueue& queue, MSG* message, HWND hwnd, UINT first, UINT last, bool remove, bool wait);

// Waits until the thread has handled everything posted or sent to it and waits for more
// (as WaitForInputIdle does), or until it ends; false when neither happened within the bound.
bool QueueWaitIdle(ThreadQueue& queue, std::chrono::milliseconds bound);

// Forgets the posted messages and timers of a window that is destroyed.
void QueueForgetWindow(ThreadQueue& queue, HWND hwnd);

}  // namespace kelo::platform::window
