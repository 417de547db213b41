/*
 * Keeps the faults to inject into printer exchanges and checks them before they are stored. A
 * FaultPlan holds one optional rule per command code plus a one-off rule for the next N exchanges.
 * All of them sit under one lock, so the control channel can change them while connections read
 * them. TakeForCommand gives the one-off rule priority and counts it down, while TakeForPage reads
 * only the page command's rule. The free functions name, describe and validate faults, and apply
 * them to answer bytes.
 */
#include "kelosim/fault_plan.h"

#include <array>
#include <utility>

namespace kelo::sim {
namespace {

// Name lookups in both directions use this one table, so a kind listed here becomes both printable
// and parsable.
constexpr std::array<std::pair<FaultKind, std::string_view>, 7> kKindNames = {{
    {FaultKind::kNoAnswer, "no-answer"},
    {FaultKind::kDelay, "delay"},
    {FaultKind::kShortRead, "short-read"},
    {FaultKind::kShortWrite, "short-write"},
    {FaultKind::kBadMagic, "bad-magic"},
    {FaultKind::kBadPLen, "bad-plen"},
    {FaultKind::kBadEcho, "bad-echo"},
}};

// Defaults for faults given without a value. For example, a short read sends one byte less than a
// full packet.
constexpr std::uint32_t kDefaultShortRead = kPacketSize - 1;
constexpr std::uint32_t kDefaultShortWrite = 64;
constexpr std::uint32_t kDefaultBadPLen = kPacketHeadSize;
// One hour.
constexpr std::uint32_t kMaxDelayMs = 3'600'000;

constexpr auto kPageCmd = static_cast<std::uint32_t>(Command::kPrintPage);

}  // namespace

std::string_view FaultKindName(FaultKind kind) {
  for (const auto& [k, name] : kKindNames) {
    if (k == kind) return name;
  }
  // Reached only for a value missing from the table.
  return "unknown";
}

std::optional<FaultKind> FaultKindFromText(std::string_view text) {
  for (const auto& [kind, name] : kKindNames) {
    if (name == text) return kind;
  }
  return std::nullopt;
}

std::string FaultDescribe(const Fault& fault) {
  std::string text(FaultKindName(fault.kind));
  // A delay of 50 is described as "delay 50". A fault without a value adds nothing.
  if (fault.value) text += " " + std::to_string(*fault.value);
  return text;
}

// Returns an empty string when the fault is acceptable, otherwise the reason for refusing it.
std::string FaultCheck(const Fault& fault, bool forPage) {
  switch (fault.kind) {
    case FaultKind::kDelay:
      if (!fault.value) return "delay needs milliseconds";
      if (*fault.value > kMaxDelayMs) return "delay is at most " + std::to_string(kMaxDelayMs) + " ms";
      return {};
    case FaultKind::kShortWrite:
      // The lower bound applies to pages and requests alike. Only a request is also capped below
      // kPacketSize.
      if (fault.value && *fault.value < kPacketProbeSize) return "short-write takes at least 12 bytes";
      if (fault.value && !forPage && *fault.value >= kPacketSize) return "short-write of a request is 12 to 127 bytes";
      return {};
    case FaultKind::kNoAnswer:
    case FaultKind::kBadMagic:
      if (fault.value) return std::string(FaultKindName(fault.kind)) + " takes no value";
      break;
    case FaultKind::kShortRead:
      // Zero up to one byte less than a full packet.
      if (fault.value && *fault.value >= kPacketSize) return "short-read sends 0 to 127 bytes";
      break;
    case FaultKind::kBadPLen:
    case FaultKind::kBadEcho: break;
  }
  // Reached only by kinds that change or withhold an answer. Delay and short-write have already
  // returned for both cases.
  if (forPage) return "a page has no answer: only delay and short-write apply";
  return {};
}

// The byte count a short-write fault uses, 64 when it has no value.
std::uint32_t FaultTakenBytes(const Fault& fault) { return fault.value.value_or(kDefaultShortWrite); }

std::size_t FaultAnswerBytes(const Fault& fault) {
  // Every kind but short-read answers a full packet. Short-read without a value gives kPacketSize
  // - 1 bytes.
  return fault.kind == FaultKind::kShortRead ? fault.value.value_or(kDefaultShortRead) : kPacketSize;
}

void FaultCorruptAnswer(const Fault& fault, std::uint32_t requestCmd, PacketBytes& answer) {
  switch (fault.kind) {
    case FaultKind::kBadMagic:
      // The two magic words are swapped, so each holds a known value in the wrong place.
      WireStoreU32(&answer[offsetof(PacketHead, magic1)], kMagic2);
      WireStoreU32(&answer[offsetof(PacketHead, magic2)], kMagic1);
      break;
    case FaultKind::kBadPLen: WireStoreU32(&answer[offsetof(PacketHead, pLen)], fault.value.value_or(kDefaultBadPLen)); break;
    // By default the echoed command is one more than the request's, so request 3 is answered as 4.
    case FaultKind::kBadEcho: WireStoreU32(&answer[offsetof(PacketHead, cmd)], fault.value.value_or(requestCmd + 1)); break;
    case FaultKind::kNoAnswer:
    case FaultKind::kDelay:
    case FaultKind::kShortRead:
    case FaultKind::kShortWrite: break;
  }
}

bool FaultPlan::SetForCommand(std::uint32_t cmd, const Fault& fault, std::string* error) {
  // A code of kCommandCount or more is refused before anything is checked or stored.
  if (cmd >= kCommandCount) {
    *error = "command code must be 0 to 8";
    return false;
  }
  *error = FaultCheck(fault, cmd == kPageCmd);
  if (!error->empty()) return false;
  std::lock_guard guard(lock_);
  byCommand_[cmd] = fault;
  return true;
}

bool FaultPlan::SetForNext(std::uint32_t count, const Fault& fault, std::string* error) {
  *error = FaultCheck(fault, false);
  if (!error->empty()) return false;
  std::lock_guard guard(lock_);
  next_ = fault;
  nextCount_ = count;
  // A count of 0 leaves no one-off rule, which also clears any earlier one.
  if (count == 0) next_.reset();
  return true;
}

void FaultPlan::Clear() {
  std::lock_guard guard(lock_);
  for (auto& rule : byCommand_) rule.reset();
  next_.reset();
  nextCount_ = 0;
}

std::optional<Fault> FaultPlan::TakeForCommand(std::uint32_t cmd) {
  std::lock_guard guard(lock_);
  if (next_) {
    Fault fault = *next_;
    // The rule disappears when its count reaches zero, so "next 2" serves exactly two takes.
    if (--nextCount_ == 0) next_.reset();
    return fault;
  }
  // A per-command rule is not used up by taking it. The page command's rule is only served through
  // TakeForPage.
  if (cmd < kCommandCount && cmd != kPageCmd) return byCommand_[cmd];
  return std::nullopt;
}

std::optional<Fault> FaultPlan::TakeForPage() {
  std::lock_guard guard(lock_);
  return byCommand_[kPageCmd];
}

std::vector<std::string> FaultPlan::Describe() const {
  std::lock_guard guard(lock_);
  std::vector<std::string> lines;
  for (std::uint32_t cmd = 0; cmd < kCommandCount; ++cmd) {
    // One line per rule, for example "3 delay 50". The one-off rule follows last, as "next 2 ...".
    if (byCommand_[cmd]) lines.push_back(std::to_string(cmd) + " " + FaultDescribe(*byCommand_[cmd]));
  }
  if (next_) lines.push_back("next " + std::to_string(nextCount_) + " " + FaultDescribe(*next_));
  return lines;
}

}  // namespace kelo::sim
