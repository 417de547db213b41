/*
 * Implements the two clocks: SteadyClock counts from its own start on the steady clock and turns
 * deadlines into poll() time-outs, while ManualClock moves only when told and then calls its
 * listeners.
 */
#include "kelosim/clock.h"

#include <climits>

namespace kelo::sim {

Time SteadyClock::Now() const { return std::chrono::duration_cast<Time>(std::chrono::steady_clock::now() - start_); }

int SteadyClock::PollTimeoutMs(Time deadline) const {
  if (deadline == kNever) return -1;
  Time now = Now();
  if (deadline <= now) return 0;
  // Rounding up keeps a poll from returning a fraction of a millisecond before the deadline.
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

std::uint64_t ManualClock::AddListener(Listener listener) {
  std::lock_guard guard(listenersLock_);
  std::uint64_t id = nextListener_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void ManualClock::RemoveListener(std::uint64_t id) {
  std::lock_guard guard(listenersLock_);
  listeners_.erase(id);
}

void ManualClock::Advance(Duration step) {
  if (step.count() <= 0) return;
  std::lock_guard guard(listenersLock_);
  now_.fetch_add(step.count());
  for (auto& [id, listener] : listeners_) listener();
}

}  // namespace kelo::sim
