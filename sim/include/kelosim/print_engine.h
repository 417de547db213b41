// The print mechanism on the printer's clock: one activity at a time (a page, a head
// cleaning, a paper feed or a firmware check), maintenance before pages, each activity
// starting the moment the previous one ends. Not locked; the printer model holds it under
// its lock and tells it the time.
//
// Mechanical work (pages, cleaning, feeding) needs a printer without faults, with ink and
// with paper; a fault stops it at once, and a page cut short goes back to the head of the
// queue to be printed again. Firmware work (status check, firmware update, cartridge check)
// runs whatever the faults. A paused engine starts no page but still does maintenance.
#pragma once

#include <cstdint>
#include <deque>

#include "kelosim/clock.h"
#include "kelosim/page_memory.h"
#include "kelosim/printer_config.h"
#include "kelosim/supplies.h"

namespace kelo::sim {

enum class Activity { kIdle, kPrinting, kCleaning, kFeeding, kChecking };
enum class Task { kCleaning, kEject, kStatusCheck, kFirmwareUpdate, kCartridgeCheck };

// What the printer model allows the engine to start.
struct EngineGate {
  bool mechanismFault = false;  // cover, jam, load error, ink refused, cartridge out
  bool paused = false;
};

class PrintEngine {
 public:
  // `config` is read at each start, so that speed changes apply from the next page on.
  PrintEngine(const PrinterConfig& config, Supplies& supplies, PageSink& sink);

  PageMemory& queue() { return queue_; }
  const PageMemory& queue() const { return queue_; }
  Activity activity() const { return activity_; }
  // When the current activity ends; kNever when idle.
  Time Deadline() const { return activity_ == Activity::kIdle ? kNever : end_; }
  bool HasWork() const { return activity_ != Activity::kIdle || !tasks_.empty() || !queue_.Empty(); }
  std::uint32_t PagesPrinted() const { return pagesPrinted_; }
  // Whether mechanical work may run under `gate` with the supplies as they are.
  bool MechanismReady(const EngineGate& gate) const;

  void AddTask(Task task) { tasks_.push_back(task); }
  // Ends what is due by `now` and starts what may start; returns whether anything changed.
  bool Advance(Time now, const EngineGate& gate);
  // A fault stopped the mechanism: drops mechanical work in progress and pending.
  void Abort();

 private:
  bool StartNext(Time start, const EngineGate& gate);
  void Complete();

  const PrinterConfig& config_;
  Supplies& supplies_;
  PageSink& sink_;
  PageMemory queue_;
  std::deque<Task> tasks_;
  Activity activity_ = Activity::kIdle;
  Time end_{0};
  std::uint32_t pagesPrinted_ = 0;
};

}  // namespace kelo::sim
