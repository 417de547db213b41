// Hosts that break the protocol, leave halfway or never read: each gets the documented
// reaction, and the printer stays usable for the next host.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>

#include "sim_fixture.h"

namespace kelo::sim::testing {
namespace {

// Equals TestConfig's memory, so ExpectUsable's check shows that nothing of an earlier host is
// held.
constexpr std::uint32_t kMemory = 1 << 20;

class Robustness : public SimTest {
 protected:
  // A new host finds an idle, empty printer and can print on it.
  void ExpectUsable() {
    // The earlier host's connection must be gone first.
    ASSERT_TRUE(WaitForStatus("connected", "no"));
    HostClient host = Connect();
    std::optional<PrinterStatusRecord> record = host.Status();
    ASSERT_TRUE(record) << "the next host gets no answer";
    EXPECT_EQ(record->queueCount, 0u);
    EXPECT_EQ(record->freeMemory, kMemory);
    // A 4 x 4 page is accepted and queued; no clock moves, so it stays in the queue and holds 128
    // bytes.
    ASSERT_TRUE(host.SendPage(PageHeaderMake(4, 4), PageData(4, 4)));
    record = host.Status();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->queueCount, 1u);
  }
  // The printer closes the connection after logging `reason`.
  void ExpectDropped(HostClient& host, const std::string& reason) {
    // Both sides must agree: the host sees the socket closed and the printer logs the reason after
    // "dropped: ".
    EXPECT_TRUE(host.WaitClosed()) << reason;
    EXPECT_TRUE(WaitForLog("dropped: " + reason)) << reason;
  }
  void StartWithIoTimeout(int ms) {
    PrinterConfig config = TestConfig();
    // The fixture default is 2000 ms; tests that stall shorten it.
    config.ioTimeoutMs = ms;
    StartPrinter(config);
  }
};

TEST_F(Robustness, WrongMagicValuesDropTheConnection) {
  // Flips the lowest bit of the first byte of the first magic word, at offset 0, then of the
  // second, at offset 4; each host is dropped and counted.
  for (std::size_t offset : {0u, 4u}) {
    PacketBytes request = RequestEncode(0, U32Payload(256));
    request[offset] ^= 0x01;
    HostClient host = Connect();
    ASSERT_TRUE(host.Write(request));
    ExpectDropped(host, "wrong magic values");
  }
  EXPECT_EQ(ControlStatus()["dropped"], "2");
  ExpectUsable();
}

TEST_F(Robustness, RequestsThatCannotBeCarriedOutGetARejectionAnswer) {
  struct Case {
    std::uint32_t cmd, pLen;
    RejectReason reason;
  };
  // Command 0 is a status request; pLen 129 and 0xFFFFFFFF are too long and 15 is under the 16
  // head bytes; codes 9 and 0xFFFFFFFF are unknown; pLen 16 leaves the status request without its
  // argument and 19 cuts command 3's four-byte argument short.
  const Case cases[] = {
      {0, 129, RejectReason::kPacketLength},   {4, 0xFFFFFFFF, RejectReason::kPacketLength},    {4, 15, RejectReason::kPacketLength},
      {9, 16, RejectReason::kUnknownCommand},  {0xFFFFFFFF, 20, RejectReason::kUnknownCommand}, {0, 16, RejectReason::kMissingArgument},
      {3, 19, RejectReason::kMissingArgument},
  };
  HostClient host = Connect();
  for (const Case& c : cases) {
    // Only the pLen field at offset 12 is overwritten; the bytes written are still RequestEncode's
    // whole packet.
    PacketBytes request = RequestEncode(c.cmd, U32Payload(1));
    WireStoreU32(&request[12], c.pLen);
    ASSERT_TRUE(host.Write(request));
    HostClient::Read answer = host.ReadPacket();
    // A rejection is a full-size packet with the command echoed, pLen 0 and the reason code as a
    // 32-bit word at offset 16.
    ASSERT_EQ(answer.count, kPacketSize) << "cmd " << c.cmd << " pLen " << c.pLen;
    PacketHead head = PacketHeadDecode(answer.bytes.data());
    EXPECT_EQ(head.magic1, kMagic1);
    EXPECT_EQ(head.magic2, kMagic2);
    EXPECT_EQ(head.cmd, c.cmd);
    EXPECT_EQ(head.pLen, 0u);
    EXPECT_EQ(WireLoadU32(&answer.bytes[16]), static_cast<std::uint32_t>(c.reason));
    // The connection stays open: a status request right after is answered.
    EXPECT_TRUE(host.Status()) << "the connection goes on";
  }
  EXPECT_EQ(ControlStatus()["rejected"], std::to_string(std::size(cases)));
  // Command 3 with argument 1 was rejected, so the cartridge was never taken out and the printer
  // is still idle.
  EXPECT_EQ(ControlStatus()["print_status"], "4");  // no ChangeCartridge 1 was carried out
}

TEST_F(Robustness, RefusedPageHeadersDropTheConnectionBeforeAnyData) {
  struct Case {
    const char* reason;
    void (*spoil)(PageHeader&);
  };
  // Each case spoils one field of a valid 4 x 4 header; the reason text names the field and its
  // value.
  const Case cases[] = {
      {"pLen 127", [](PageHeader& h) { h.pLen = 127; }},
      {"width 4097", [](PageHeader& h) { h.width = 4097; }},
      {"height -1", [](PageHeader& h) { h.height = -1; }},
      {"bytes per pixel 4", [](PageHeader& h) { h.bytesPerPixel = 4; }},
      {"copies 0", [](PageHeader& h) { h.copies = 0; }},
      {"data length 4294967295", [](PageHeader& h) { h.dataLength = 0xFFFFFFFF; }},
      {"data length 0", [](PageHeader& h) { h.dataLength = 0; }},
  };
  for (const Case& c : cases) {
    PageHeader header = PageHeaderMake(4, 4);
    c.spoil(header);
    HostClient host = Connect();
    // Only the header is written, so the drop happens before any page data.
    ASSERT_TRUE(host.Write(PageHeaderEncode(header)));
    ExpectDropped(host, std::string("page refused: ") + c.reason);
  }
  ExpectUsable();
}

TEST_F(Robustness, APageLargerThanTheWholeMemoryDropsTheConnection) {
  HostClient host = Connect();
  // 1200 x 1800 x 3 = 6480000 data bytes cannot fit in 1 MiB, and the header alone is refused.
  ASSERT_TRUE(host.Write(PageHeaderEncode(PageHeaderMake(1200, 1800))));
  ExpectDropped(host, "page of 6480000 data bytes is larger than the printer's memory");
  ExpectUsable();
}

TEST_F(Robustness, AHostLeavingInTheMiddleOfAPacketOrPageLosesOnlyThat) {
  {
    HostClient host = Connect();
    PacketBytes request = RequestEncode(4, {});
    // The host closes after 60 bytes of a request, when it goes out of scope.
    ASSERT_TRUE(host.Write(std::span(request).first(60)));
  }
  ExpectUsable();
  {
    HostClient host = Connect();
    std::vector<std::uint8_t> data = PageData(64, 64);
    ASSERT_TRUE(host.Write(PageHeaderEncode(PageHeaderMake(64, 64))));
    // 5000 of the page's 12288 data bytes are written, then the host leaves.
    ASSERT_TRUE(host.Write(std::span(data).first(5000)));
  }
  ASSERT_TRUE(WaitForLog("host left after 5000 bytes of page data (discarded)"));
  // The printer holds the whole page of the usable check, and nothing of the half one.
  ASSERT_TRUE(WaitForStatus("connected", "no"));
  // The one page received and its 128 bytes come from ExpectUsable's 4 x 4 page, still queued
  // since the clock never moved; the half page left nothing.
  EXPECT_EQ(ControlStatus()["pages_received"], "1");
  EXPECT_EQ(ControlStatus()["free_memory"], std::to_string(kMemory - 128));
}

TEST_F(Robustness, AHostStallingInsideAPacketOrPageIsDroppedAfterTheTimeOut) {
  // With a 300 ms time-out, a host that stops inside a packet or page is dropped, and the log says
  // how far it got.
  StartWithIoTimeout(300);
  {
    HostClient host = Connect();
    PacketBytes request = RequestEncode(4, {});
    ASSERT_TRUE(host.Write(std::span(request).first(60)));
    ExpectDropped(host, "input timed out after 60 bytes of a packet");
  }
  {
    HostClient host = Connect();
    std::vector<std::uint8_t> data = PageData(64, 64);
    ASSERT_TRUE(host.Write(PageHeaderEncode(PageHeaderMake(64, 64))));
    ASSERT_TRUE(host.Write(std::span(data).first(100)));
    ExpectDropped(host, "input timed out after 100 bytes of page data (discarded)");
  }
  ExpectUsable();
}

TEST_F(Robustness, AnIdleHostKeepsTheDeviceAsLongAsItLikes) {
  StartWithIoTimeout(100);
  HostClient host = Connect();
  ASSERT_TRUE(host.Status());
  // Waiting three time-outs with nothing sent between packets does not close the connection.
  HostClient::Read read = host.ReadPacket(3 * 100);
  EXPECT_FALSE(read.closed);
  EXPECT_TRUE(host.Status());
}

TEST_F(Robustness, AHostThatNeverReadsAndLeavesLeavesNoTrace) {
  {
    HostClient host = Connect();
    // Fifty status requests whose answers are never read, under the default 2000 ms time-out.
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(host.Write(RequestEncode(0, U32Payload(256))));
  }
  ExpectUsable();
}

TEST_F(Robustness, AHostThatNeverReadsIsDroppedWhenAnswersPileUp) {
  StartWithIoTimeout(300);
  HostClient host = Connect();
  PacketBytes request = RequestEncode(0, U32Payload(256));
  // Keep writing requests: the printer gets stuck on an answer once the answers fill the
  // socket, and drops the host after the time-out.
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSoonMs);
  // gone records that send failed with anything but EAGAIN, meaning the connection is closed.
  bool gone = false;
  while (!gone && std::chrono::steady_clock::now() < end && ControlStatus()["dropped"] != "1") {
    ssize_t n;
    // Non-blocking sends fill the socket until it is full; MSG_NOSIGNAL makes a closed socket fail
    // with an error rather than raise SIGPIPE.
    while ((n = send(host.fd(), request.data(), request.size(), MSG_DONTWAIT | MSG_NOSIGNAL)) > 0) {
    }
    gone = n < 0 && errno != EAGAIN;
    pollfd pfd{host.fd(), POLLOUT, 0};
    // Waits up to 50 ms for room before writing again, until the host is dropped or kSoonMs pass.
    poll(&pfd, 1, 50);
  }
  ASSERT_TRUE(WaitForStatus("dropped", "1"));
  // The printer's log names the answer it could not send.
  EXPECT_TRUE(LogHas("answer to command 0 not taken: timed out"));
  // Closed before ExpectUsable, which first waits for connected to read no.
  host.Close();
  ExpectUsable();
}

TEST_F(Robustness, SeveralHostsHaveTheDeviceOpenAtOnce) {
  HostClient first = Connect();
  ASSERT_TRUE(first.Status());
  HostClient second = Connect();
  ASSERT_TRUE(second.connected());
  ASSERT_TRUE(second.Write(RequestEncode(0, U32Payload(256))));
  // The second host is served while the first remains open.
  EXPECT_EQ(second.ReadPacket().count, kPacketSize);  // answered while the first is still open
  ASSERT_TRUE(first.Status());
  first.Close();
  second.Close();
  ASSERT_TRUE(WaitForStatus("connected", "no"));
  ExpectUsable();
}

TEST_F(Robustness, StoppingThePrinterEndsAConnectionMidPage) {
  HostClient host = Connect();
  // The header promises 12288 bytes of data that never come.
  ASSERT_TRUE(host.Write(PageHeaderEncode(PageHeaderMake(64, 64))));
  // Waits until the printer has the connection, so stopping interrupts it mid-page.
  ASSERT_TRUE(WaitForStatus("connected", "yes"));
  StopPrinter();
  EXPECT_TRUE(host.WaitClosed());
}

}  // namespace
}  // namespace kelo::sim::testing
