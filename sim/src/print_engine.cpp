/*
 * Simulates the printer mechanism over time. Advance takes the current time and a gate of fault
 * and pause flags. It completes each activity whose end has passed and starts the next, drawing
 * first from queued tasks and then from the page queue. Starting a page feeds the label roll for
 * all its copies. Completing it uses ink and passes the page to the sink with a running count.
 * Abort stops mechanical work without completing it.
 */
#include "kelosim/print_engine.h"

#include <algorithm>

namespace kelo::sim {
namespace {

bool IsMechanical(Task task) { return task == Task::kCleaning || task == Task::kEject; }

Activity ActivityOf(Task task) {
  switch (task) {
    case Task::kCleaning: return Activity::kCleaning;
    case Task::kEject: return Activity::kFeeding;
    case Task::kStatusCheck:
    case Task::kFirmwareUpdate:
    case Task::kCartridgeCheck: return Activity::kChecking;
  }
  return Activity::kChecking;
}

Duration TaskTime(Task task, const PrinterConfig& config) {
  switch (task) {
    case Task::kCleaning: return config.cleaningTime;
    case Task::kEject: return config.ejectTime;
    case Task::kStatusCheck: return config.statusCheckTime;
    case Task::kFirmwareUpdate: return config.firmwareUpdateTime;
    case Task::kCartridgeCheck: return config.cartridgeCheckTime;
  }
  return config.statusCheckTime;
}

}  // namespace

PrintEngine::PrintEngine(const PrinterConfig& config, Supplies& supplies, PageSink& sink)
    : config_(config), supplies_(supplies), sink_(sink) {}

bool PrintEngine::MechanismReady(const EngineGate& gate) const {
  return !gate.mechanismFault && !supplies_.InkEmpty() && !supplies_.RollEmpty();
}

bool PrintEngine::Advance(Time now, const EngineGate& gate) {
  bool changed = false;
  for (;;) {
    Time start = now;
    if (activity_ != Activity::kIdle) {
      // Still running, so nothing more can happen before end_.
      if (end_ > now) return changed;
      // Back to back: the next activity starts when this one ended, not when we noticed.
      start = end_;
      Complete();
      changed = true;
    }
    if (!StartNext(start, gate)) return changed;
    changed = true;
  }
}

void PrintEngine::Abort() {
  // Checking keeps running. A print cut short leaves its page queued, so the page starts over
  // later.
  if (activity_ == Activity::kPrinting || activity_ == Activity::kCleaning || activity_ == Activity::kFeeding) {
    activity_ = Activity::kIdle;
  }
  std::erase_if(tasks_, IsMechanical);
}

bool PrintEngine::StartNext(Time start, const EngineGate& gate) {
  while (!tasks_.empty()) {
    Task task = tasks_.front();
    tasks_.pop_front();
    // A request that a fault overtook lapses, as it would have been refused a moment later.
    if (IsMechanical(task) && !MechanismReady(gate)) continue;
    // An eject lapses if the roll cannot be fed its length.
    if (task == Task::kEject && !supplies_.FeedRoll(config_.ejectFeedUm)) continue;
    activity_ = ActivityOf(task);
    end_ = start + TaskTime(task, config_);
    return true;
  }
  // Tasks always go before pages, and pages also wait while paused.
  if (queue_.Empty() || gate.paused || !MechanismReady(gate)) return false;
  const PageHeader& header = queue_.Front().header;
  auto copies = static_cast<std::uint64_t>(header.copies);
  // The label is fed as it prints, so a page cut short by a fault has used its length.
  if (!supplies_.FeedRoll(copies * RowsLengthUm(static_cast<std::uint64_t>(header.height), config_.dotsPerInch))) {
    return false;
  }
  activity_ = Activity::kPrinting;
  // One minute divided by the rate, at least one tick: at 30 pages a minute a copy takes 2 s, so 3
  // copies take 6 s.
  Duration perCopy = std::max(Duration(1), Duration(std::chrono::minutes(1)) / config_.pagesPerMinute);
  end_ = start + perCopy * static_cast<Duration::rep>(copies);
  return true;
}

void PrintEngine::Complete() {
  switch (activity_) {
    case Activity::kPrinting: {
      PagePtr page = queue_.PopFront();
      supplies_.UseInk(page->inkUnits * static_cast<std::uint64_t>(page->header.copies));
      // The count handed to the sink starts at 1.
      sink_.PagePrinted(std::move(page), ++pagesPrinted_);
      break;
    }
    case Activity::kCleaning: supplies_.UseInk(config_.cleaningInk); break;
    case Activity::kIdle:
    case Activity::kFeeding:
    case Activity::kChecking: break;
  }
  activity_ = Activity::kIdle;
}

}  // namespace kelo::sim
