/*
 * Builds and reads the fixed-size packets of the printer wire protocol. Each packet starts with a
 * head of four little-endian 32-bit words: two magic words, a command code and a total length. A
 * payload follows the head. Requests carry up to kPayloadCapacity payload bytes, and RequestCheck
 * screens them before RequestArgument reads their 32-bit argument. Answers carry an encoded status
 * record and rejections carry a reason word. Command codes index kCommandNames, so text, code and
 * argument lookups all share that order.
 */
#include "kelosim/packet.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace kelo::sim {
namespace {

// Indexed by command code, so each name's position is its code.
constexpr std::array<std::string_view, kCommandCount> kCommandNames = {
    "GetPrnStatus", "PrintPage", "PrnHeadClening", "ChangeCartridge", "CheckStatus",
    "EjectPaper",   "FwUpdate",  "StartDocument",  "EndDocument",
};

// Case-insensitive comparison; the four-iterator std::equal also returns false when the lengths
// differ.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // The casts keep negative char values away from std::tolower, whose argument must be
    // representable as unsigned char.
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

PacketBytes PacketStart(std::uint32_t cmd, std::uint32_t pLen) {
  // Starts from an all-zero packet, so unused payload bytes go out as zeros.
  PacketBytes packet{};
  WireStoreU32(&packet[offsetof(PacketHead, magic1)], kMagic1);
  WireStoreU32(&packet[offsetof(PacketHead, magic2)], kMagic2);
  WireStoreU32(&packet[offsetof(PacketHead, cmd)], cmd);
  WireStoreU32(&packet[offsetof(PacketHead, pLen)], pLen);
  return packet;
}

}  // namespace

std::string_view CommandName(std::uint32_t code) { return code < kCommandCount ? kCommandNames[code] : std::string_view(); }

std::optional<std::uint32_t> CommandFromText(std::string_view text) {
  // Names are tried first, ignoring case; otherwise the whole text must be a decimal code below
  // kCommandCount, so both a name and its number are accepted.
  for (std::uint32_t code = 0; code < kCommandCount; ++code) {
    if (EqualsIgnoringCase(text, kCommandNames[code])) return code;
  }
  std::uint32_t code = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code);
  if (error != std::errc() || end != text.data() + text.size() || code >= kCommandCount) return std::nullopt;
  return code;
}

// Only these three commands carry a 32-bit argument, in the first payload word.
bool CommandHasArgument(std::uint32_t code) {
  return code == static_cast<std::uint32_t>(Command::kGetPrnStatus) || code == static_cast<std::uint32_t>(Command::kPrnHeadClening) ||
         code == static_cast<std::uint32_t>(Command::kChangeCartridge);
}

std::uint32_t WireLoadU32(const std::uint8_t* bytes) {
  // Least significant byte first, whatever the host byte order; bytes must point at four readable
  // bytes.
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 | static_cast<std::uint32_t>(bytes[2]) << 16 |
         static_cast<std::uint32_t>(bytes[3]) << 24;
}

void WireStoreU32(std::uint8_t* bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

PacketHead PacketHeadDecode(const std::uint8_t* bytes) {
  return PacketHead{
      WireLoadU32(bytes + offsetof(PacketHead, magic1)),
      WireLoadU32(bytes + offsetof(PacketHead, magic2)),
      WireLoadU32(bytes + offsetof(PacketHead, cmd)),
      WireLoadU32(bytes + offsetof(PacketHead, pLen)),
  };
}

// Checks the two magic words only, not the length or the command.
bool PacketHasMagic(const std::uint8_t* bytes) {
  return WireLoadU32(bytes + offsetof(PacketHead, magic1)) == kMagic1 && WireLoadU32(bytes + offsetof(PacketHead, magic2)) == kMagic2;
}

// Each field goes at its own struct offset, so the wire layout follows the struct's field offsets.
void StatusRecordEncode(const PrinterStatusRecord& record, std::uint8_t* bytes) {
  WireStoreU32(bytes + offsetof(PrinterStatusRecord, printStatus), record.printStatus);
  WireStoreU32(bytes + offsetof(PrinterStatusRecord, queueCount), record.queueCount);
  WireStoreU32(bytes + offsetof(PrinterStatusRecord, paperStatus), record.paperStatus);
  WireStoreU32(bytes + offsetof(PrinterStatusRecord, reserved), record.reserved);
  WireStoreU32(bytes + offsetof(PrinterStatusRecord, inkRemaining), record.inkRemaining);
  WireStoreU32(bytes + offsetof(PrinterStatusRecord, magentaLevel), record.magentaLevel);
  WireStoreU32(bytes + offsetof(PrinterStatusRecord, yellowLevel), record.yellowLevel);
  WireStoreU32(bytes + offsetof(PrinterStatusRecord, freeMemory), record.freeMemory);
}

PrinterStatusRecord StatusRecordDecode(const std::uint8_t* bytes) {
  // clang-format off
  return PrinterStatusRecord{
      WireLoadU32(bytes + offsetof(PrinterStatusRecord, printStatus)),
      WireLoadU32(bytes + offsetof(PrinterStatusRecord, queueCount)),
      WireLoadU32(bytes + offsetof(PrinterStatusRecord, paperStatus)),
      WireLoadU32(bytes + offsetof(PrinterStatusRecord, reserved)),
      WireLoadU32(bytes + offsetof(PrinterStatusRecord, inkRemaining)),
      WireLoadU32(bytes + offsetof(PrinterStatusRecord, magentaLevel)),
      WireLoadU32(bytes + offsetof(PrinterStatusRecord, yellowLevel)),
      WireLoadU32(bytes + offsetof(PrinterStatusRecord, freeMemory)),
  };
  // clang-format on
}

// The trailing return covers values cast from wire words outside the enumeration.
std::string_view RejectReasonName(RejectReason reason) {
  switch (reason) {
    case RejectReason::kPacketLength: return "packet length";
    case RejectReason::kUnknownCommand: return "unknown command";
    case RejectReason::kMissingArgument: return "missing argument";
  }
  return "unknown reason";
}

PacketBytes RequestEncode(std::uint32_t cmd, std::span<const std::uint8_t> payload) {
  // Longer payloads are cut to kPayloadCapacity, and pLen counts the head plus the bytes kept.
  std::size_t size = std::min(payload.size(), kPayloadCapacity);
  PacketBytes packet = PacketStart(cmd, static_cast<std::uint32_t>(kPacketHeadSize + size));
  std::copy_n(payload.begin(), size, packet.begin() + kPacketHeadSize);
  return packet;
}

std::optional<RejectReason> RequestCheck(const PacketBytes& request) {
  PacketHead head = PacketHeadDecode(request.data());
  // The checks run in this order, so a bad length is reported even when the command is also
  // unknown. pLen must lie between the head size and the whole packet size.
  if (head.pLen < kPacketHeadSize || head.pLen > kPacketSize) return RejectReason::kPacketLength;
  if (head.cmd >= kCommandCount) return RejectReason::kUnknownCommand;
  // An argument command needs at least one payload word past the head.
  if (CommandHasArgument(head.cmd) && head.pLen < kPacketHeadSize + 4) return RejectReason::kMissingArgument;
  return std::nullopt;
}

// Expects a request that passed RequestCheck; commands without an argument read as 0.
std::uint32_t RequestArgument(const PacketBytes& request) {
  PacketHead head = PacketHeadDecode(request.data());
  return CommandHasArgument(head.cmd) ? WireLoadU32(&request[kPacketHeadSize]) : 0;
}

PacketBytes AnswerEncode(std::uint32_t cmd, const PrinterStatusRecord& record) {
  // pLen covers the head and the status record only.
  PacketBytes packet = PacketStart(cmd, static_cast<std::uint32_t>(kPacketHeadSize + kStatusRecordSize));
  StatusRecordEncode(record, &packet[kPacketHeadSize]);
  return packet;
}

PacketBytes RejectionEncode(std::uint32_t cmd, RejectReason reason) {
  // Carries a pLen of zero, with the reason as the first payload word.
  PacketBytes packet = PacketStart(cmd, 0);
  WireStoreU32(&packet[kPacketHeadSize], static_cast<std::uint32_t>(reason));
  return packet;
}

}  // namespace kelo::sim
