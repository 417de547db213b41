/*
 * Wraps the print engine and supplies behind one mutex and answers protocol commands with status
 * records. Most public calls advance the engine to the clock's time before acting and again after.
 * Observers are notified when the engine or the printer state changed, and clock ticks advance the
 * engine through the listener. Mechanical faults are flags that feed both the engine gate and the
 * paper status, and a newly raised fault aborts mechanical work. Pages enter in two steps:
 * PageReserve, then PageCommit or PageGiveUp.
 */
#include "kelosim/printer.h"

#include <algorithm>

namespace kelo::sim {
namespace {

// Argument values for ChangeCartridge: 1 takes the cartridge out and 0 puts it back.
constexpr std::uint32_t kCartridgeOn = 0;
constexpr std::uint32_t kCartridgeOff = 1;

}  // namespace

Printer::Printer(const PrinterConfig& config, Clock& clock, PageSink& sink)
    : config_(config),
      clock_(clock),
      supplies_(config.inkCapacity, config.inkPercent, config.rollLengthUm),
      engine_(config_, supplies_, sink) {
  // Clock ticks advance the engine under the lock and always wake observers.
  clockListener_ = clock_.AddListener([this] {
    std::lock_guard guard(lock_);
    AdvanceLocked(true);
  });
}

// Unregisters first so the clock no longer calls into this object once it is destroyed.
Printer::~Printer() { clock_.RemoveListener(clockListener_); }

PrinterStatusRecord Printer::Execute(std::uint32_t cmd, std::uint32_t argument) {
  std::lock_guard guard(lock_);
  // Settles time already passed so the command acts on current state.
  AdvanceLocked(false);
  switch (static_cast<Command>(cmd)) {
    // Only recorded, for the snapshot.
    case Command::kGetPrnStatus: lastStatusArgument_ = argument; break;
    case Command::kPrnHeadClening:
      // Cleaning, ejecting and starting a document are silently ignored while any paper fault is
      // reported.
      if (!FaultedLocked()) engine_.AddTask(Task::kCleaning);
      break;
    case Command::kChangeCartridge:
      if (argument == kCartridgeOff) {
        SetMechanismFaultLocked(cartridgeOut_, true);
      } else if (argument == kCartridgeOn && cartridgeOut_) {
        cartridgeOut_ = false;
        inkRefused_ = false;
        supplies_.RefillInk();
        engine_.AddTask(Task::kCartridgeCheck);
      }
      break;
    case Command::kCheckStatus: engine_.AddTask(Task::kStatusCheck); break;
    case Command::kEjectPaper:
      if (!FaultedLocked()) engine_.AddTask(Task::kEject);
      break;
    case Command::kFwUpdate: engine_.AddTask(Task::kFirmwareUpdate); break;
    case Command::kStartDocument:
      if (!FaultedLocked()) ++documents_;
      break;
    case Command::kPrintPage:
    // These leave the printer state unchanged, but a status is still returned.
    case Command::kEndDocument: break;
  }
  AdvanceLocked(true);
  return StatusLocked();
}

Admission Printer::PageReserve(std::uint32_t dataLength) {
  std::lock_guard guard(lock_);
  AdvanceLocked(false);
  Admission admission = engine_.queue().Reserve(dataLength, config_.memoryBytes, config_.pageLimit);
  // Only a waiting page's length is kept, for the snapshot; accepted or too-large pages clear it.
  pageWaiting_ = admission == Admission::kWait ? dataLength : 0;
  return admission;
}

void Printer::PageCommit(PagePtr page) {
  std::lock_guard guard(lock_);
  AdvanceLocked(false);
  engine_.queue().Commit(std::move(page));
  ++pagesReceived_;
  AdvanceLocked(true);
}

void Printer::PageGiveUp(std::uint32_t dataLength, bool reserved) {
  std::lock_guard guard(lock_);
  // Only a reservation actually taken is cancelled, so its bytes are released once.
  if (reserved) engine_.queue().Cancel(dataLength);
  pageWaiting_ = 0;
  AdvanceLocked(true);
}

PrinterSnapshot Printer::Snapshot() {
  std::lock_guard guard(lock_);
  AdvanceLocked(false);
  PrinterSnapshot snapshot{};
  snapshot.status = StatusLocked();
  snapshot.activity = engine_.activity();
  snapshot.paused = paused_;
  snapshot.coverOpen = coverOpen_;
  snapshot.jam = jam_;
  snapshot.inkRefused = inkRefused_;
  snapshot.loadError = loadError_;
  snapshot.cartridgeOut = cartridgeOut_;
  snapshot.rollUm = supplies_.RollUm();
  snapshot.pagesPerMinute = config_.pagesPerMinute;
  snapshot.memoryBytes = config_.memoryBytes;
  snapshot.pageLimit = config_.pageLimit;
  snapshot.pagesReceived = pagesReceived_;
  snapshot.pagesPrinted = engine_.PagesPrinted();
  snapshot.documents = documents_;
  snapshot.pageWaiting = pageWaiting_;
  snapshot.lastStatusArgument = lastStatusArgument_;
  snapshot.now = clock_.Now();
  return snapshot;
}

void Printer::Advance() {
  std::lock_guard guard(lock_);
  AdvanceLocked(false);
}

Time Printer::Deadline() {
  std::lock_guard guard(lock_);
  // Reports the engine deadline without advancing.
  return engine_.Deadline();
}

void Printer::SetCoverOpen(bool open) {
  std::lock_guard guard(lock_);
  SetMechanismFaultLocked(coverOpen_, open);
}

void Printer::SetJam(bool jam) {
  std::lock_guard guard(lock_);
  SetMechanismFaultLocked(jam_, jam);
}

void Printer::SetInkRefused(bool refused) {
  std::lock_guard guard(lock_);
  SetMechanismFaultLocked(inkRefused_, refused);
}

void Printer::SetLoadError(bool error) {
  std::lock_guard guard(lock_);
  SetMechanismFaultLocked(loadError_, error);
}

void Printer::SetInkPercent(std::uint32_t percent) {
  std::lock_guard guard(lock_);
  AdvanceLocked(false);
  supplies_.SetInkPercent(percent);
  // Running out of ink aborts mechanical work, just as a fault would.
  if (supplies_.InkEmpty()) engine_.Abort();
  AdvanceLocked(true);
}

void Printer::SetRollUm(std::uint64_t lengthUm) {
  std::lock_guard guard(lock_);
  AdvanceLocked(false);
  supplies_.SetRollUm(lengthUm);
  if (supplies_.RollEmpty()) engine_.Abort();
  AdvanceLocked(true);
}

bool Printer::SetPagesPerMinute(std::uint32_t pagesPerMinute) {
  std::lock_guard guard(lock_);
  // The change is validated on a copy, so a rejected value leaves config_ untouched.
  PrinterConfig changed = config_;
  changed.pagesPerMinute = pagesPerMinute;
  if (!PrinterConfigCheck(changed).empty()) return false;
  AdvanceLocked(false);
  config_.pagesPerMinute = pagesPerMinute;
  AdvanceLocked(true);
  return true;
}

bool Printer::SetMemoryBytes(std::uint32_t bytes) {
  std::lock_guard guard(lock_);
  PrinterConfig changed = config_;
  changed.memoryBytes = bytes;
  if (!PrinterConfigCheck(changed).empty()) return false;
  AdvanceLocked(false);
  config_.memoryBytes = bytes;
  AdvanceLocked(true);
  return true;
}

bool Printer::SetPageLimit(std::uint32_t pages) {
  std::lock_guard guard(lock_);
  if (pages < 1) return false;
  AdvanceLocked(false);
  config_.pageLimit = pages;
  AdvanceLocked(true);
  return true;
}

void Printer::SetPaused(bool paused) {
  std::lock_guard guard(lock_);
  AdvanceLocked(false);
  paused_ = paused;
  AdvanceLocked(true);
}

void Printer::AddObserver(WakeFd* wake) {
  std::lock_guard guard(lock_);
  observers_.push_back(wake);
}

void Printer::RemoveObserver(WakeFd* wake) {
  std::lock_guard guard(lock_);
  std::erase(observers_, wake);
}

bool Printer::FaultedLocked() const { return PaperStatusLocked() != PaperStatus::kNoError; }

PaperStatus Printer::PaperStatusLocked() const {
  // A refused or missing cartridge counts as no ink here, though it also reaches the engine
  // through the gate.
  bool noInk = supplies_.InkEmpty() || inkRefused_ || cartridgeOut_;
  // The order sets the priority: a jam hides every other condition, and an open cover with no ink
  // gets its own code.
  if (jam_) return PaperStatus::kJam;
  if (coverOpen_ && noInk) return PaperStatus::kNoInkCoverOpen;
  if (coverOpen_) return PaperStatus::kCoverOpen;
  if (loadError_) return PaperStatus::kLoadError;
  if (noInk) return PaperStatus::kNoInk;
  if (supplies_.RollEmpty()) return PaperStatus::kNoPaper;
  return PaperStatus::kNoError;
}

PrinterStatusRecord Printer::StatusLocked() const {
  PaperStatus paper = PaperStatusLocked();
  PrintStatus print = PrintStatus::kIdle;
  // An error outranks a running check, which outranks queued work.
  if (paper != PaperStatus::kNoError) {
    print = PrintStatus::kError;
  } else if (engine_.activity() == Activity::kChecking) {
    print = PrintStatus::kChecking;
  } else if (engine_.HasWork()) {
    print = PrintStatus::kBusy;
  }
  std::uint64_t held = engine_.queue().BytesHeld();
  std::uint32_t ink = supplies_.InkPercent();
  PrinterStatusRecord record{};
  record.printStatus = static_cast<std::uint32_t>(print);
  record.queueCount = static_cast<std::uint32_t>(engine_.queue().Count());
  record.paperStatus = static_cast<std::uint32_t>(paper);
  record.reserved = 0;
  // One tri-colour cartridge: its colours run down together.
  record.inkRemaining = ink;
  record.magentaLevel = ink;
  record.yellowLevel = ink;
  // Clamped at zero, since held bytes can exceed memoryBytes after it is lowered.
  record.freeMemory = held < config_.memoryBytes ? static_cast<std::uint32_t>(config_.memoryBytes - held) : 0;
  return record;
}

// Empty ink and an empty roll are left out of the fault flag; MechanismReady checks the supplies
// itself.
EngineGate Printer::GateLocked() const { return EngineGate{coverOpen_ || jam_ || inkRefused_ || loadError_ || cartridgeOut_, paused_}; }

void Printer::AdvanceLocked(bool changed) {
  // Observers are woken when the engine moved on or the caller reports a change.
  if (engine_.Advance(clock_.Now(), GateLocked()) || changed) NotifyLocked();
}

void Printer::SetMechanismFaultLocked(bool& flag, bool value) {
  AdvanceLocked(false);
  // Only a newly raised fault aborts; clearing one lets the engine resume on the next advance.
  bool arises = value && !flag;
  flag = value;
  if (arises) engine_.Abort();
  AdvanceLocked(true);
}

void Printer::NotifyLocked() {
  for (WakeFd* wake : observers_) wake->Wake();
}

}  // namespace kelo::sim
