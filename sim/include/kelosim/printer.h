// The printer model: what it answers to each command, what it holds, what it is doing and
// what is wrong with it. Thread-safe; every call first brings the model up to the clock's
// present, so that what a host or test sees never depends on when a thread last ran.
//
// PrintStatus: 0 error while PaperStatus is not 0; else 8 while it checks (after CheckStatus,
// FwUpdate or a new cartridge); else 2 while it prints, cleans, feeds or holds pages or
// pending maintenance; else 4.
// PaperStatus, first that applies: jam 4; cover open and no ink 23; cover open 2; load
// error 12; no ink 6 (ink used up, ink refused or cartridge out); no paper 26 (roll used up).
//
// Commands:
//   GetPrnStatus (0)     the status; its argument is only remembered.
//   PrnHeadClening (2)   unless in error: cleans the head (busy for the cleaning time, then
//                        uses the cleaning ink). The argument selects nothing.
//   ChangeCartridge (3)  1 (OFF) takes the cartridge out: no ink until it is back.
//                        0 (ON) after OFF puts a new, full cartridge in, clears an ink refusal
//                        and checks it. Other arguments, or ON without OFF, change nothing.
//   CheckStatus (4)      checks for the status check time.
//   EjectPaper (5)       unless in error: feeds out the eject length (busy for the eject time).
//   FwUpdate (6)         checks for the firmware update time.
//   StartDocument (7)    counted as an accepted document unless in error; the answer's
//                        PrintStatus 0 is how the printer refuses it.
//   EndDocument (8)      nothing beyond the status.
// Maintenance is done before the next page, in the order asked; the answer shows the status
// just after the command took effect.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "kelosim/clock.h"
#include "kelosim/packet.h"
#include "kelosim/print_engine.h"
#include "kelosim/printer_config.h"
#include "kelosim/supplies.h"
#include "kelosim/wake_fd.h"

namespace kelo::sim {

// Everything the control channel shows.
struct PrinterSnapshot {
  PrinterStatusRecord status;
  Activity activity;
  bool paused, coverOpen, jam, inkRefused, loadError, cartridgeOut;
  std::uint64_t rollUm;
  std::uint32_t pagesPerMinute, memoryBytes, pageLimit;
  std::uint32_t pagesReceived, pagesPrinted, documents;
  std::uint32_t pageWaiting;  // data length of a page waiting for room, 0 for none
  std::uint32_t lastStatusArgument;
  Time now;
};

class Printer {
 public:
  // `config` must pass PrinterConfigCheck. `sink` receives printed pages.
  Printer(const PrinterConfig& config, Clock& clock, PageSink& sink);
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // Carries out an answered command (every code but PrintPage) and returns the status after.
  PrinterStatusRecord Execute(std::uint32_t cmd, std::uint32_t argument);

  PageLimits pageLimits() const { return config_.pageLimits; }
  // Reserves room for a page of `dataLength` bytes; a kWait caller waits for a wake-up of its
  // observer and asks again, or gives up with PageGiveUp.
  Admission PageReserve(std::uint32_t dataLength);
  // The reserved page arrived whole: it joins the queue.
  void PageCommit(PagePtr page);
  // The page reserved (`reserved`) or waited for never arrived.
  void PageGiveUp(std::uint32_t dataLength, bool reserved);

  PrinterSnapshot Snapshot();
  // Brings the model up to the clock's present; the engine thread calls it at each deadline.
  void Advance();
  // When the model next changes by itself; kNever when it will not.
  Time Deadline();

  // Run-time changes from the control channel.
  void SetCoverOpen(bool open);
  void SetJam(bool jam);
  void SetInkRefused(bool refused);
  void SetLoadError(bool error);
  void SetInkPercent(std::uint32_t percent);
  void SetRollUm(std::uint64_t lengthUm);
  // Returns false when the value is out of range (see PrinterConfigCheck).
  bool SetPagesPerMinute(std::uint32_t pagesPerMinute);
  bool SetMemoryBytes(std::uint32_t bytes);
  bool SetPageLimit(std::uint32_t pages);
  void SetPaused(bool paused);

  // `wake` is woken whenever the model changes or the clock is advanced by hand.
  void AddObserver(WakeFd* wake);
  void RemoveObserver(WakeFd* wake);

 private:
  bool FaultedLocked() const;
  PaperStatus PaperStatusLocked() const;
  PrinterStatusRecord StatusLocked() const;
  EngineGate GateLocked() const;
  // Brings the engine to now; wakes observers when anything changed or `changed` is set.
  void AdvanceLocked(bool changed);
  // Applies a change of a mechanism fault flag: a new fault stops the mechanism.
  void SetMechanismFaultLocked(bool& flag, bool value);
  void NotifyLocked();

  std::mutex lock_;
  PrinterConfig config_;
  Clock& clock_;
  Supplies supplies_;
  PrintEngine engine_;
  std::vector<WakeFd*> observers_;
  std::uint64_t clockListener_ = 0;

  bool paused_ = false;
  bool coverOpen_ = false;
  bool jam_ = false;
  bool inkRefused_ = false;
  bool loadError_ = false;
  bool cartridgeOut_ = false;
  std::uint32_t pagesReceived_ = 0;
  std::uint32_t documents_ = 0;
  std::uint32_t pageWaiting_ = 0;
  std::uint32_t lastStatusArgument_ = 0;
};

}  // namespace kelo::sim
