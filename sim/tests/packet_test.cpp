// The packet codec against byte layouts written out by hand from the protocol's tables.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "kelosim/packet.h"
#include "kelosim/page_header.h"

namespace kelo::sim {
namespace {

// Little-endian u32 written byte by byte, independently of the codec.
void Put(PacketBytes& bytes, std::size_t offset, std::uint32_t value) {
  // Least significant byte first: Put(bytes, 12, 48) sets byte 12 to 48 and bytes 13 to 15 to 0.
  bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
  bytes[offset + 2] = static_cast<std::uint8_t>((value >> 16) & 0xFF);
  bytes[offset + 3] = static_cast<std::uint8_t>((value >> 24) & 0xFF);
}

TEST(PacketCodec, RequestCarriesMagicCommandLengthAndPayload) {
  // 256 is 0x100, so its low byte is 0 and the next byte is 1.
  const std::vector<std::uint8_t> argument = {0x00, 0x01, 0x00, 0x00};  // 256
  PacketBytes request = RequestEncode(0, argument);
  // Bytes 8 to 11 hold command 0, and bytes 12 to 15 hold pLen 20: the 16-byte head plus the
  // 4-byte argument.
  const std::array<std::uint8_t, 20> expected = {0xA5, 0xA5, 0xA5, 0xA5, 0x5A, 0x5A, 0x5A, 0x5A, 0, 0, 0, 0, 20, 0, 0, 0, 0, 1, 0, 0};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(request[i], expected[i]) << "byte " << i;
  // Everything after the payload, up to the 128th byte, is zero.
  for (std::size_t i = expected.size(); i < kPacketSize; ++i) EXPECT_EQ(request[i], 0) << "byte " << i;
  EXPECT_EQ(RequestArgument(request), 256u);
}

TEST(PacketCodec, AnswerHoldsTheStatusRecordAfterAHeadWithPLen48) {
  PrinterStatusRecord record{4, 3, 26, 0, 9, 8, 7, 3145728};
  // pLen 48 covers the 16-byte head and eight 4-byte record fields at offsets 16 to 44; the rest
  // of the packet stays zero.
  PacketBytes answer = AnswerEncode(5, record);
  PacketBytes expected{};
  Put(expected, 0, 0xA5A5A5A5);
  Put(expected, 4, 0x5A5A5A5A);
  Put(expected, 8, 5);
  Put(expected, 12, 48);
  Put(expected, 16, 4);        // PrintStatus
  Put(expected, 20, 3);        // QueueCount
  Put(expected, 24, 26);       // PaperStatus
  Put(expected, 28, 0);        // Reserved
  Put(expected, 32, 9);        // InkRemaining
  Put(expected, 36, 8);        // MagentaLevel
  Put(expected, 40, 7);        // YellowLevel
  Put(expected, 44, 3145728);  // FreeMemory
  EXPECT_EQ(answer, expected);

  // The record is read back from offset 16, the end of the head.
  PrinterStatusRecord decoded = StatusRecordDecode(answer.data() + 16);
  EXPECT_EQ(decoded.freeMemory, 3145728u);
  EXPECT_EQ(decoded.paperStatus, 26u);
}

TEST(PacketCodec, RejectionHasPLenZeroAndTheReason) {
  // A rejection carries no record: pLen is 0, and the reason code (2 for kUnknownCommand) sits in
  // the first payload word.
  PacketBytes rejection = RejectionEncode(9, RejectReason::kUnknownCommand);
  PacketBytes expected{};
  Put(expected, 0, 0xA5A5A5A5);
  Put(expected, 4, 0x5A5A5A5A);
  Put(expected, 8, 9);
  Put(expected, 12, 0);
  Put(expected, 16, 2);
  EXPECT_EQ(rejection, expected);
}

struct RequestCase {
  std::uint32_t cmd;
  std::uint32_t pLen;
  std::optional<RejectReason> expected;
};

TEST(PacketCodec, RequestCheckFollowsLengthAndCommandRules) {
  // The cases show that length is checked before the argument, since command 0 with pLen 15 is a
  // length fault and not a missing argument. In the cases shown, pLen 16 and 128 pass and 0, 15
  // and 129 fail. Commands 0 and 2 need the 4-byte argument, command 4 needs none and ignores one,
  // and commands 9 and 0xFFFFFFFF are unknown.
  const RequestCase cases[] = {
      {0, 20, std::nullopt},
      {0, 16, RejectReason::kMissingArgument},
      {2, 19, RejectReason::kMissingArgument},
      {3, 20, std::nullopt},
      {4, 16, std::nullopt},
      {4, 20, std::nullopt},  // extra payload is ignored
      {8, 128, std::nullopt},
      {0, 15, RejectReason::kPacketLength},
      {7, 0, RejectReason::kPacketLength},
      {7, 129, RejectReason::kPacketLength},
      {9, 16, RejectReason::kUnknownCommand},
      {0xFFFFFFFF, 16, RejectReason::kUnknownCommand},
  };
  for (const RequestCase& c : cases) {
    // Only the head is filled; the payload stays zero.
    PacketBytes request{};
    Put(request, 0, kMagic1);
    Put(request, 4, kMagic2);
    Put(request, 8, c.cmd);
    Put(request, 12, c.pLen);
    EXPECT_EQ(RequestCheck(request), c.expected) << "cmd " << c.cmd << " pLen " << c.pLen;
  }
}

TEST(PacketCodec, CommandsByNameOrNumber) {
  // Names and the decimal numbers 0 to 8 are accepted; 9, a negative number and empty text give
  // nothing. CommandName gives an empty string for an unknown number.
  EXPECT_EQ(CommandFromText("CheckStatus"), 4u);
  EXPECT_EQ(CommandFromText("fwupdate"), 6u);
  EXPECT_EQ(CommandFromText("0"), 0u);
  EXPECT_EQ(CommandFromText("8"), 8u);
  EXPECT_EQ(CommandFromText("9"), std::nullopt);
  EXPECT_EQ(CommandFromText("-1"), std::nullopt);
  EXPECT_EQ(CommandFromText(""), std::nullopt);
  EXPECT_EQ(CommandName(2), "PrnHeadClening");
  EXPECT_EQ(CommandName(9), "");
}

TEST(PageHeaderCodec, DataLengthIsThePictureRoundedUpTo128) {
  // Three bytes a pixel, rounded up to a multiple of 128: 4 x 4 x 3 = 48 becomes 128, and 1200 x
  // 1800 x 3 = 6480000 is already 50625 x 128.
  EXPECT_EQ(PageDataLengthFor(4, 4), 128u);
  EXPECT_EQ(PageDataLengthFor(1200, 1800), 6480000u);
  EXPECT_EQ(PageDataLengthFor(1200, 600), 2160000u);
  EXPECT_EQ(PageDataLengthFor(8, 2), 128u);   // 48 bytes
  EXPECT_EQ(PageDataLengthFor(44, 1), 256u);  // 132 bytes
}

TEST(PageHeaderCodec, DecodeReadsEveryFieldAtItsOffset) {
  PacketBytes bytes{};
  // Eighteen words at offsets 0 to 68; copies is the word at offset 32.
  const std::uint32_t values[18] = {0xA5A5A5A5, 0x5A5A5A5A, 1, 128, 56, 1200, 600, 2160000, 2, 3, 4, 7, 4, 5, 0x3F, 11, 0, 1};
  for (std::size_t i = 0; i < 18; ++i) Put(bytes, 4 * i, values[i]);
  PageHeader header = PageHeaderDecode(bytes);
  EXPECT_EQ(header.width, 1200);
  EXPECT_EQ(header.height, 600);
  EXPECT_EQ(header.dataLength, 2160000u);
  EXPECT_EQ(header.copies, 2);
  EXPECT_EQ(header.quality, 4);
  EXPECT_EQ(header.cutPos, 7);
  EXPECT_EQ(header.cutMode, 4);
  EXPECT_EQ(header.cutPages, 5);
  EXPECT_EQ(header.pageKinds, 0x3Fu);
  EXPECT_EQ(header.material, 11);
  EXPECT_EQ(header.scaleMode, 1);
  // Encoding the decoded header gives the same bytes back.
  EXPECT_EQ(PageHeaderEncode(header), bytes);

  Put(bytes, 32, 0xFFFFFFFF);
  // copies is signed, so 0xFFFFFFFF decodes as -1.
  EXPECT_EQ(PageHeaderDecode(bytes).copies, -1);
}

TEST(PageHeaderCodec, MadeHeaderIsWhatTheRenderDriverWrites) {
  // Only the words listed below are set; all others stay zero, including cutPos at offset 44 and
  // everything from offset 52 up.
  PacketBytes bytes = PageHeaderEncode(PageHeaderMake(4, 4));
  PacketBytes expected{};
  Put(expected, 0, 0xA5A5A5A5);
  Put(expected, 4, 0x5A5A5A5A);
  Put(expected, 8, 1);
  Put(expected, 12, 128);
  Put(expected, 16, 56);
  Put(expected, 20, 4);
  Put(expected, 24, 4);
  Put(expected, 28, 128);
  Put(expected, 32, 1);
  Put(expected, 36, 3);
  Put(expected, 40, 4);
  Put(expected, 48, 4);  // CutMode 0 is sent as 4
  EXPECT_EQ(bytes, expected);
}

TEST(PageHeaderCodec, CheckRefusesWhatNoDriverWritesOrThePrinterCannotPrint) {
  const PageLimits limits{1280, 2000};
  // A header exactly at the 1280 x 2000 limits passes, as does a 1 x 1 header.
  EXPECT_EQ(PageHeaderCheck(PageHeaderMake(1280, 2000), limits), "");
  EXPECT_EQ(PageHeaderCheck(PageHeaderMake(1, 1), limits), "");

  struct Case {
    const char* what;
    void (*spoil)(PageHeader&);
  };
  const Case cases[] = {
      {"pLen", [](PageHeader& h) { h.pLen = 127; }},
      {"parameter length", [](PageHeader& h) { h.paramLength = 52; }},
      {"zero width", [](PageHeader& h) { h.width = 0; }},
      {"negative height", [](PageHeader& h) { h.height = -4; }},
      {"too wide", [](PageHeader& h) { h.width = 1281; }},
      {"too long", [](PageHeader& h) { h.height = 2001; }},
      {"bytes per pixel", [](PageHeader& h) { h.bytesPerPixel = 4; }},
      {"no copies", [](PageHeader& h) { h.copies = 0; }},
      {"too many copies", [](PageHeader& h) { h.copies = 32768; }},
      {"short data length", [](PageHeader& h) { h.dataLength -= 128; }},
      {"padded data length", [](PageHeader& h) { h.dataLength += 128; }},
      {"huge data length", [](PageHeader& h) { h.dataLength = 0xFFFFFFFF; }},
  };
  for (const Case& c : cases) {
    // Each case spoils one field of a PageHeaderMake(64, 64) header. Its data length is 64 x 64 x
    // 3 = 12288, exactly 96 x 128, so both 128 less and 128 more are refused.
    PageHeader header = PageHeaderMake(64, 64);
    c.spoil(header);
    EXPECT_NE(PageHeaderCheck(header, limits), "") << c.what;
  }
}

}  // namespace
}  // namespace kelo::sim
