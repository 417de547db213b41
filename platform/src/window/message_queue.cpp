/*
 * Keeps one queue per thread in a process-wide table keyed by thread id; QueueCurrent makes the
 * queue on first use, and a thread-local owner removes it when the thread exits. A sender pushes a
 * SentMessage onto the target's sent deque, then waits on its own queue's condition variable while
 * handling messages sent to itself. The target runs the message inside QueueHandleSent, which
 * QueueFetch and QueueSendAndWait both call before anything else. The message's state goes from
 * pending to running to done under locks. Timers are checked against ClockNow on each pass rather
 * than queued, so ClockAdvance wakes every queue.
 */
#include "window/message_queue.h"

#include <algorithm>
#include <atomic>
#include <map>

#include "kernel/current_thread.h"
#include "window/message_dispatch.h"

namespace kelo::platform::window {
namespace {

// The lock guards only the map; each queue has its own lock.
struct QueueTable {
  std::mutex lock;
  std::map<uint32_t, std::shared_ptr<ThreadQueue>> queues;
};

QueueTable& Table() {
  // Allocated once and never deleted, so the table is still there when thread-local owners run
  // their destructors.
  static auto* table = new QueueTable;
  return *table;
}

// Milliseconds added by ClockAdvance to the steady clock; atomic because any thread may read or
// move it.
std::atomic<int64_t> clockOffset{0};

// Ends a thread's queue with the thread: messages still sent to it are answered with 0, so
// that no sender waits for a thread that is gone.
struct QueueOwner {
  std::shared_ptr<ThreadQueue> queue;
  ~QueueOwner() {
    // A thread that never asked for a queue has nothing to clean up.
    if (!queue) return;
    {
      // Removed from the table first, so from then on QueueOf returns null for this thread and no
      // new sender can reach the queue.
      auto& table = Table();
      std::lock_guard guard(table.lock);
      table.queues.erase(queue->threadId);
    }
    std::deque<std::shared_ptr<SentMessage>> orphans;
    {
      std::lock_guard guard(queue->lock);
      // Pending sent messages are taken out and ended is set under one lock, so a QueueWaitIdle
      // waiter wakes and sees ended.
      orphans.swap(queue->sent);
      queue->ended = true;
      queue->idleChanged.notify_all();
    }
    // Each orphan is marked done under its sender's lock and the sender is woken, so its
    // QueueSendAndWait returns true with result still 0; senders that no longer have a queue are
    // skipped.
    for (auto& message : orphans) {
      auto sender = QueueOf(message->senderThread);
      if (!sender) continue;
      std::lock_guard guard(sender->lock);
      message->state = SentMessage::State::kDone;
      sender->wake.notify_all();
    }
  }
};

thread_local QueueOwner currentOwner;

bool InFilter(const MSG& message, HWND hwnd, UINT first, UINT last) {
  if (hwnd && message.hwnd != hwnd) return false;
  // A null hwnd matches every window and a range of 0 to 0 matches every message.
  if (first == 0 && last == 0) return true;
  return message.message >= first && message.message <= last;
}

void Run(SentMessage& message) {
  if (message.task) {
    // Runs with no queue lock held, so the procedure may itself send or fetch messages.
    message.task();
  } else {
    message.result = WindowCall(message.hwnd, message.message, message.wParam, message.lParam, message.unicode);
  }
}

}  // namespace

std::shared_ptr<ThreadQueue> QueueOf(uint32_t threadId) {
  auto& table = Table();
  std::lock_guard guard(table.lock);
  auto found = table.queues.find(threadId);
  return found == table.queues.end() ? nullptr : found->second;
}

std::shared_ptr<ThreadQueue> QueueCurrent() {
  if (currentOwner.queue) return currentOwner.queue;
  auto queue = std::make_shared<ThreadQueue>();
  queue->threadId = CurrentThreadId();
  {
    auto& table = Table();
    std::lock_guard guard(table.lock);
    table.queues[queue->threadId] = queue;
  }
  currentOwner.queue = queue;
  return queue;
}

void QueueWakeAll() {
  std::vector<std::shared_ptr<ThreadQueue>> queues;
  {
    auto& table = Table();
    std::lock_guard guard(table.lock);
    // The queues are copied out so the table lock is not held while each queue's lock is taken.
    for (auto& [id, queue] : table.queues) queues.push_back(queue);
  }
  for (auto& queue : queues) {
    std::lock_guard guard(queue->lock);
    queue->wake.notify_all();
  }
}

int64_t ClockNow() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(now).count() + clockOffset.load();
}

void ClockAdvance(int64_t milliseconds) {
  clockOffset += milliseconds;
  QueueWakeAll();
}

bool QueuePost(ThreadQueue& queue, const MSG& message) {
  std::lock_guard guard(queue.lock);
  queue.posted.push_back(message);
  queue.wake.notify_all();
  return true;
}

bool QueueHandleSent(ThreadQueue& queue) {
  bool handled = false;
  for (;;) {
    std::shared_ptr<SentMessage> message;
    {
      std::lock_guard guard(queue.lock);
      while (!queue.sent.empty() && queue.sent.front()->state == SentMessage::State::kAbandoned) queue.sent.pop_front();
      if (queue.sent.empty()) return handled;
      message = queue.sent.front();
      queue.sent.pop_front();
      // Set under the target's lock; a sender that times out after this finds the state no longer
      // pending and does not abandon it.
      message->state = SentMessage::State::kRunning;
    }
    Run(*message);
    handled = true;
    auto sender = QueueOf(message->senderThread);
    if (sender) {
      // Done is stored under the sender's lock so the sender cannot check the state and begin
      // waiting between the store and the notify.
      std::lock_guard guard(sender->lock);
      message->state = SentMessage::State::kDone;
      sender->wake.notify_all();
    } else {
      message->state = SentMessage::State::kDone;
    }
  }
}

bool QueueSendAndWait(ThreadQueue& target, const std::shared_ptr<SentMessage>& message, std::chrono::milliseconds bound) {
  auto self = QueueCurrent();
  // The calling thread's queue is registered first so the target can find the sender to wake.
  message->senderThread = self->threadId;
  {
    std::lock_guard guard(target.lock);
    target.sent.push_back(message);
    target.wake.notify_all();
  }
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    // Handling messages sent to this thread while waiting keeps two threads that send to each
    // other from both blocking.
    QueueHandleSent(*self);
    std::unique_lock guard(self->lock);
    if (message->state == SentMessage::State::kDone) return true;
    if (!self->sent.empty()) continue;
    // A negative bound such as kNoBound waits with no deadline.
    if (bound.count() < 0) {
      self->wake.wait(guard);
      continue;
    }
    if (self->wake.wait_until(guard, deadline) == std::cv_status::timeout) {
      // The own lock is released before taking the target's lock, under which the target marks
      // messages running; only a still-pending message is abandoned, otherwise the loop goes on.
      guard.unlock();
      std::lock_guard targetGuard(target.lock);
      if (message->state == SentMessage::State::kPending) {
        message->state = SentMessage::State::kAbandoned;
        return false;
      }
    }
  }
}

bool QueueFetch(ThreadQueue& queue, MSG* message, HWND hwnd, UINT first, UINT last, bool remove, bool wait) {
  for (;;) {
    QueueHandleSent(queue);
    std::unique_lock guard(queue.lock);
    // A message was sent between handling and locking; handle it before posted ones.
    if (!queue.sent.empty()) continue;
    auto found = std::find_if(queue.posted.begin(), queue.posted.end(), [&](const MSG& m) { return InFilter(m, hwnd, first, last); });
    if (found != queue.posted.end()) {
      *message = *found;
      // Without remove the message is copied and left in place.
      if (remove) queue.posted.erase(found);
      return true;
    }
    // The quit request is reported only when no posted message matched, and only if the filter
    // includes WM_QUIT.
    if (queue.quitPosted && ((first == 0 && last == 0) || (WM_QUIT >= first && WM_QUIT <= last))) {
      *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, 0, {0, 0}, 0};
      if (remove) queue.quitPosted = false;
      return true;
    }
    const int64_t now = ClockNow();
    int64_t nextDue = INT64_MAX;
    for (auto& timer : queue.timers) {
      // A WM_TIMER is built on each pass, carrying the timer procedure in lParam and the current
      // clock time.
      MSG candidate{timer.hwnd, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.procedure), static_cast<DWORD>(now), {0, 0}, 0};
      if (!InFilter(candidate, hwnd, first, last)) continue;
      if (timer.due <= now) {
        *message = candidate;
        // Rescheduled from now, not from the old due time: elapse 100, due 1000, fetched at 1030
        // gives next due 1130.
        if (remove) timer.due = now + timer.elapse;
        return true;
      }
      nextDue = std::min(nextDue, timer.due);
    }
    if (!wait) return false;
    // Idle is true only while blocked here, which is what QueueWaitIdle waits for.
    queue.idle = true;
    queue.idleChanged.notify_all();
    if (nextDue == INT64_MAX) {
      queue.wake.wait(guard);
    } else {
      // Sleeps until the earliest due timer within the filter unless a post, a send or a clock
      // move wakes it first.
      queue.wake.wait_for(guard, std::chrono::milliseconds(nextDue - now));
    }
    queue.idle = false;
  }
}

bool QueueWaitIdle(ThreadQueue& queue, std::chrono::milliseconds bound) {
  std::unique_lock guard(queue.lock);
  // Checked under the queue lock; an ended thread counts as done so waiters return.
  return queue.idleChanged.wait_for(guard, bound,
                                    [&] { return queue.ended || (queue.idle && queue.posted.empty() && queue.sent.empty()); });
}

void QueueForgetWindow(ThreadQueue& queue, HWND hwnd) {
  std::lock_guard guard(queue.lock);
  // Only posted messages, timers and the focus and active handles are cleared.
  std::erase_if(queue.posted, [&](const MSG& m) { return m.hwnd == hwnd; });
  std::erase_if(queue.timers, [&](const Timer& t) { return t.hwnd == hwnd; });
  if (queue.focus == hwnd) queue.focus = nullptr;
  if (queue.active == hwnd) queue.active = nullptr;
}

}  // namespace kelo::platform::window
