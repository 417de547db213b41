// The device command protocol as the printer speaks it: the 128-byte packet, the command
// codes, the status record it answers with, and their little-endian codec. It is the
// printer's own, kept apart from the system's (monitor/protocol/device_packet.h) on purpose:
// two independent readings catch a mistake on either side.
//
// Reaction to requests that break the protocol (the connection side is connection.h):
// - a packet whose magic values are wrong: the framing can no longer be trusted, so the
//   printer logs it and drops the connection without an answer;
// - a well-framed request that cannot be carried out gets a rejection answer: both magic
//   values, the command code as received, pLen 0 (a value no valid answer has, so a host
//   always refuses it) and a `RejectReason` as u32 at offset 16. The connection goes on.
//   Reasons: a pLen below 16 or above 128 (kPacketLength), a command code above 8
//   (kUnknownCommand), a pLen too short for the command's 4-byte argument (kMissingArgument).
//   Payload bytes past what a command uses are ignored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kelo::sim {

inline constexpr std::size_t kPacketSize = 128;
inline constexpr std::size_t kPacketHeadSize = 16;  // magic values, command, pLen
inline constexpr std::size_t kPayloadCapacity = kPacketSize - kPacketHeadSize;
// The magic values and the command: what the printer needs to see to know what a packet is.
inline constexpr std::size_t kPacketProbeSize = 12;
inline constexpr std::uint32_t kMagic1 = 0xA5A5A5A5;
inline constexpr std::uint32_t kMagic2 = 0x5A5A5A5A;

using PacketBytes = std::array<std::uint8_t, kPacketSize>;

enum class Command : std::uint32_t {
  kGetPrnStatus = 0,
  kPrintPage = 1,
  kPrnHeadClening = 2,
  kChangeCartridge = 3,
  kCheckStatus = 4,
  kEjectPaper = 5,
  kFwUpdate = 6,
  kStartDocument = 7,
  kEndDocument = 8,
};
inline constexpr std::uint32_t kCommandCount = 9;

// The protocol name of a command code ("GetPrnStatus"), empty for an unknown code.
std::string_view CommandName(std::uint32_t code);
// A command code from its name (any letter case) or its decimal number.
std::optional<std::uint32_t> CommandFromText(std::string_view text);
// Whether the command carries a 4-byte argument at offset 16.
bool CommandHasArgument(std::uint32_t code);

std::uint32_t WireLoadU32(const std::uint8_t* bytes);
void WireStoreU32(std::uint8_t* bytes, std::uint32_t value);

// The first 16 bytes of every packet.
struct PacketHead {
  std::uint32_t magic1;
  std::uint32_t magic2;
  std::uint32_t cmd;
  std::uint32_t pLen;
};
static_assert(sizeof(PacketHead) == kPacketHeadSize);
static_assert(offsetof(PacketHead, magic1) == 0 && offsetof(PacketHead, magic2) == 4);
static_assert(offsetof(PacketHead, cmd) == 8 && offsetof(PacketHead, pLen) == 12);
static_assert(offsetof(PacketHead, pLen) == kPacketProbeSize);

// Decodes the head from the first 16 bytes of `bytes`.
PacketHead PacketHeadDecode(const std::uint8_t* bytes);
// Whether the first 8 bytes of `bytes` hold both magic values.
bool PacketHasMagic(const std::uint8_t* bytes);

enum class PrintStatus : std::uint32_t { kError = 0, kBusy = 2, kIdle = 4, kChecking = 8 };
enum class PaperStatus : std::uint32_t {
  kNoError = 0,
  kCoverOpen = 2,
  kJam = 4,
  kNoInk = 6,
  kLoadError = 12,
  kNoInkCoverOpen = 23,
  kNoPaper = 26,
};

// The 32-byte answer payload of every command.
struct PrinterStatusRecord {
  std::uint32_t printStatus;
  std::uint32_t queueCount;
  std::uint32_t paperStatus;
  std::uint32_t reserved;
  std::uint32_t inkRemaining;  // percent
  std::uint32_t magentaLevel;
  std::uint32_t yellowLevel;
  std::uint32_t freeMemory;  // bytes
};
inline constexpr std::size_t kStatusRecordSize = 32;
static_assert(sizeof(PrinterStatusRecord) == kStatusRecordSize && kStatusRecordSize <= kPayloadCapacity);
static_assert(offsetof(PrinterStatusRecord, printStatus) == 0);
static_assert(offsetof(PrinterStatusRecord, queueCount) == 4);
static_assert(offsetof(PrinterStatusRecord, paperStatus) == 8);
static_assert(offsetof(PrinterStatusRecord, reserved) == 12);
static_assert(offsetof(PrinterStatusRecord, inkRemaining) == 16);
static_assert(offsetof(PrinterStatusRecord, magentaLevel) == 20);
static_assert(offsetof(PrinterStatusRecord, yellowLevel) == 24);
static_assert(offsetof(PrinterStatusRecord, freeMemory) == 28);

void StatusRecordEncode(const PrinterStatusRecord& record, std::uint8_t* bytes);
PrinterStatusRecord StatusRecordDecode(const std::uint8_t* bytes);

enum class RejectReason : std::uint32_t {
  kPacketLength = 1,
  kUnknownCommand = 2,
  kMissingArgument = 3,
};
std::string_view RejectReasonName(RejectReason reason);

// A request as a host writes it: magic values, `cmd`, pLen 16 + payload size, the payload and
// zeros. A payload longer than 112 bytes is cut there.
PacketBytes RequestEncode(std::uint32_t cmd, std::span<const std::uint8_t> payload);
// Checks a request of an answered command (every code but PrintPage); nothing when it is fine.
std::optional<RejectReason> RequestCheck(const PacketBytes& request);
// The u32 argument of a checked request; 0 for a command without one.
std::uint32_t RequestArgument(const PacketBytes& request);

// The answer to a carried-out command: pLen 16 + 32 and the status record.
PacketBytes AnswerEncode(std::uint32_t cmd, const PrinterStatusRecord& record);
// The rejection answer described at the top of this file.
PacketBytes RejectionEncode(std::uint32_t cmd, RejectReason reason);

}  // namespace kelo::sim
