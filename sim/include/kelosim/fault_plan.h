// Faults injected into the printer's exchanges, for every exchange of one command code or for
// the next N answered exchanges (the latter first). What each fault does, seen from the host:
//
//   no-answer          the command is carried out, its answer never sent: the host's read
//                      times out.
//   delay MS           the command is carried out, its answer sent MS ms later on the
//                      printer's clock. For a page: the printer waits MS ms after the header
//                      before it takes the data.
//   short-read [N]     the command is carried out, only the first N bytes of its answer are
//                      sent (0 to 127, default 127): the host reads a short packet. The next
//                      answer is whole again.
//   short-write [N]    the printer takes the first N bytes of the request (12 to 127,
//                      default 64; for a page counted over header and data, at least 12) and
//                      then nothing more until the host disconnects: the rest of the host's
//                      write is never taken and no answer comes. Nothing is carried out and
//                      a page so cut is discarded.
//   bad-magic          the command is carried out; the answer carries the two magic values
//                      swapped.
//   bad-plen [V]       the command is carried out; the answer's pLen is V (default 16).
//   bad-echo [C]       the command is carried out; the answer's command code is C (default
//                      the request's code + 1).
//
// Answer faults apply to rejection answers too. Pages (PrintPage, code 1) have no answer:
// only delay and short-write apply to them, only as a rule for code 1, and pages do not count
// towards the next N exchanges.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelosim/packet.h"

namespace kelo::sim {

enum class FaultKind { kNoAnswer, kDelay, kShortRead, kShortWrite, kBadMagic, kBadPLen, kBadEcho };

struct Fault {
  FaultKind kind = FaultKind::kNoAnswer;
  std::optional<std::uint32_t> value;  // MS, N, V or C above; unset for the default
};

std::string_view FaultKindName(FaultKind kind);
std::optional<FaultKind> FaultKindFromText(std::string_view text);
// "delay 200", "short-read"...
std::string FaultDescribe(const Fault& fault);
// Why `fault` cannot be applied to pages (`forPage`) or to answered commands, or empty.
std::string FaultCheck(const Fault& fault, bool forPage);

// Bytes of the request the printer takes under a short-write fault.
std::uint32_t FaultTakenBytes(const Fault& fault);
// Applies an answer-changing fault (short-read excepted) to `answer`; other kinds leave it.
void FaultCorruptAnswer(const Fault& fault, std::uint32_t requestCmd, PacketBytes& answer);
// Bytes of the answer sent under `fault` (128 unless it is a short read).
std::size_t FaultAnswerBytes(const Fault& fault);

// Thread-safe: the control channel changes it while connections take from it.
class FaultPlan {
 public:
  // Every exchange of `cmd` gets `fault` until cleared; false with `error` when it cannot apply.
  bool SetForCommand(std::uint32_t cmd, const Fault& fault, std::string* error);
  // The next `count` answered exchanges get `fault`; false with `error` when it cannot apply.
  bool SetForNext(std::uint32_t count, const Fault& fault, std::string* error);
  void Clear();

  // The fault for the answered exchange of `cmd` about to happen; counts down a next-N rule.
  std::optional<Fault> TakeForCommand(std::uint32_t cmd);
  // The fault for the page about to be taken.
  std::optional<Fault> TakeForPage();

  // One line per rule: "CODE KIND [VALUE]" or "next COUNT KIND [VALUE]".
  std::vector<std::string> Describe() const;

 private:
  mutable std::mutex lock_;
  std::optional<Fault> byCommand_[kCommandCount];
  std::optional<Fault> next_;
  std::uint32_t nextCount_ = 0;
};

}  // namespace kelo::sim
