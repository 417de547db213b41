// The printer's sense of time. Printing, cleaning, checking and delayed answers run on a
// Clock, so that tests move time by hand (ManualClock) and never sleep on the wall clock;
// `kelo sim` runs on the SteadyClock unless told otherwise.
//
// Socket time-outs (a host that stops reading or stalls in the middle of a packet) are not
// printer time and always use the real clock.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace kelo::sim {

using Duration = std::chrono::microseconds;
// A moment as the time since the clock started.
using Time = std::chrono::microseconds;
inline constexpr Time kNever = Time::max();

class Clock {
 public:
  using Listener = std::function<void()>;

  virtual ~Clock() = default;
  virtual Time Now() const = 0;
  // Real milliseconds a waiter may sleep before `deadline` can have come: 0 when it has come,
  // -1 when only a wake-up can bring it (kNever, or a clock that moves only when told).
  virtual int PollTimeoutMs(Time deadline) const = 0;
  // `listener` runs on the advancing thread after every step of a clock that moves only when
  // told; a clock that moves by itself never calls it.
  virtual std::uint64_t AddListener(Listener listener) = 0;
  // Once this returns, the listener is not running and never runs again.
  virtual void RemoveListener(std::uint64_t id) = 0;
};

class SteadyClock final : public Clock {
 public:
  Time Now() const override;
  int PollTimeoutMs(Time deadline) const override;
  std::uint64_t AddListener(Listener) override { return 0; }
  void RemoveListener(std::uint64_t) override {}

 private:
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

class ManualClock final : public Clock {
 public:
  Time Now() const override { return Time(now_.load()); }
  int PollTimeoutMs(Time deadline) const override { return deadline <= Now() ? 0 : -1; }
  std::uint64_t AddListener(Listener listener) override;
  void RemoveListener(std::uint64_t id) override;

  // Moves time forward by `step` (negative steps are ignored), then runs every listener.
  void Advance(Duration step);

 private:
  std::atomic<Time::rep> now_{0};
  std::mutex listenersLock_;  // held while listeners run, so that removal waits for them
  std::map<std::uint64_t, Listener> listeners_;
  std::uint64_t nextListener_ = 1;
};

}  // namespace kelo::sim
