// Each injected fault as a host sees it through the device socket.
#include <gtest/gtest.h>

#include <chrono>
#include <sys/socket.h>

#include "sim_fixture.h"

namespace kelo::sim::testing {
namespace {

using std::chrono::milliseconds;

// Command code as a plain number, so it can go to RequestEncode and to the uint32_t Exchange
// overload, and be offset by one for the bad-echo case.
constexpr std::uint32_t kCheckStatus = static_cast<std::uint32_t>(Command::kCheckStatus);

// Each test arms a fault through the control channel and then checks what the host socket sees.
// The helpers let a test send a status request without consuming its answer, and confirm
// afterwards that the printer answers normally again.
class Faults : public SimTest {
 protected:
  // Writes a GetPrnStatus request without reading its answer.
  void SendStatusRequest(HostClient& host) { ASSERT_TRUE(host.Write(RequestEncode(0, U32Payload(256)))); }
  // The printer answers the next exchange normally.
  void ExpectNormalAnswer(HostClient& host) {
    // Status() gives nothing unless the answer has both magic values, echoes command 0 and has
    // pLen 48. So a fault that outlived its count, or a leftover byte of the faulty answer, fails
    // here.
    std::optional<PrinterStatusRecord> record = host.Status();
    EXPECT_TRUE(record) << "the exchange after the fault failed";
  }
};

TEST_F(Faults, NoAnswerCarriesTheCommandOutButSendsNothing) {
  ControlOk("fault next 1 no-answer");
  HostClient host = Connect();
  ASSERT_TRUE(host.Write(RequestEncode(kCheckStatus, {})));
  HostClient::Read read = host.ReadPacket(kQuietMs);
  // Neither bytes nor a close may arrive within kQuietMs; the activity check that follows shows
  // the command still ran.
  EXPECT_EQ(read.count, 0u);
  EXPECT_FALSE(read.closed);
  EXPECT_EQ(ControlStatus()["activity"], "checking");
  ExpectNormalAnswer(host);
}

TEST_F(Faults, DelayedAnswerComesWhenThePrinterClockGetsThere) {
  ControlOk("fault next 1 delay 1500");
  HostClient host = Connect();
  SendStatusRequest(host);
  // Waiting for the log line makes sure the printer has read the request and started the delay
  // before its clock is moved, so the 1499 ms step counts from the delay's start.
  ASSERT_TRUE(WaitForLog("fault delay 1500 on command 0"));
  EXPECT_EQ(host.ReadPacket(kQuietMs).count, 0u);
  Advance(milliseconds(1499));
  EXPECT_EQ(host.ReadPacket(kQuietMs).count, 0u);
  // The delay runs on the simulated clock only: real time spent in ReadPacket does not count, and
  // this last 1 ms makes 1500.
  Advance(milliseconds(1));
  HostClient::Read read = host.ReadPacket();
  ASSERT_EQ(read.count, kPacketSize);
  // 48 is the pLen of a status answer: the 16-byte head plus the 32-byte record.
  EXPECT_EQ(PacketHeadDecode(read.bytes.data()).pLen, 48u);
  ExpectNormalAnswer(host);
}

TEST_F(Faults, ShortReadSendsTheFirstBytesOfTheAnswerOnly) {
  // Each pass arms a one-shot rule on a new connection. With 0 bytes, ReadUpTo returns at once
  // with count 0, so only the quiet read after it shows that nothing came.
  for (std::uint32_t bytes : {127u, 64u, 0u}) {
    ControlOk("fault next 1 short-read " + std::to_string(bytes));
    HostClient host = Connect();
    SendStatusRequest(host);
    HostClient::Read read = host.ReadUpTo(bytes, kSoonMs);
    EXPECT_EQ(read.count, bytes);
    // The two magic values occupy bytes 0 to 7, so they can only be checked when at least 8 bytes
    // arrived.
    if (bytes >= 8) {
      EXPECT_EQ(WireLoadU32(&read.bytes[0]), kMagic1);
      EXPECT_EQ(WireLoadU32(&read.bytes[4]), kMagic2);
    }
    HostClient::Read rest = host.ReadPacket(kQuietMs);
    EXPECT_EQ(rest.count, 0u) << "more than " << bytes << " bytes came";
    EXPECT_FALSE(rest.closed);
    // The framing holds: the next answer starts with its magic values.
    ExpectNormalAnswer(host);
  }
  // Without a byte count, the rule cuts the answer to 127 bytes, one short of a whole 128-byte
  // packet.
  ControlOk("fault next 1 short-read");
  HostClient host = Connect();
  SendStatusRequest(host);
  EXPECT_EQ(host.ReadUpTo(127, kSoonMs).count, 127u);
  EXPECT_EQ(host.ReadPacket(kQuietMs).count, 0u);
}

TEST_F(Faults, ShortWriteTakesPartOfTheRequestAndThenNothingMore) {
  ControlOk("fault next 1 short-write 20");
  {
    HostClient host = Connect();
    ASSERT_TRUE(host.Write(RequestEncode(kCheckStatus, {})));
    // Command 4 is kCheckStatus; the log confirms the printer stopped reading after 20 bytes of
    // the request.
    ASSERT_TRUE(WaitForLog("took 20 bytes of command 4"));
    HostClient::Read read = host.ReadPacket(kQuietMs);
    EXPECT_EQ(read.count, 0u);
    EXPECT_FALSE(read.closed);
    // The printer reads nothing more: a large write cannot go through.
    std::vector<std::uint8_t> flood(8 << 20);
    ssize_t sent = send(host.fd(), flood.data(), flood.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    EXPECT_LT(sent, static_cast<ssize_t>(flood.size()));
    EXPECT_EQ(ControlStatus()["activity"], "idle");  // not carried out
  }
  // The host left: the device is free again.
  ASSERT_TRUE(WaitForStatus("connected", "no"));
  HostClient next = Connect();
  ExpectNormalAnswer(next);
}

TEST_F(Faults, CorruptedAnswersCarryTheCommandOut) {
  struct Case {
    const char* fault;
    std::uint32_t magic1, magic2, cmd, pLen;
  };
  // bad-magic swaps the two magic values. bad-plen and bad-echo take an optional value, defaulting
  // to pLen 16 and to the sent command plus one.
  const Case cases[] = {
      {"bad-magic", kMagic2, kMagic1, kCheckStatus, 48},
      {"bad-plen", kMagic1, kMagic2, kCheckStatus, 16},
      {"bad-plen 128", kMagic1, kMagic2, kCheckStatus, 128},
      {"bad-echo", kMagic1, kMagic2, kCheckStatus + 1, 48},
      {"bad-echo 0", kMagic1, kMagic2, 0, 48},
  };
  HostClient host = Connect();
  for (const Case& c : cases) {
    ControlOk(std::string("fault next 1 ") + c.fault);
    std::optional<PacketBytes> answer = host.Exchange(kCheckStatus);
    ASSERT_TRUE(answer) << c.fault;
    PacketHead head = PacketHeadDecode(answer->data());
    EXPECT_EQ(head.magic1, c.magic1) << c.fault;
    EXPECT_EQ(head.magic2, c.magic2) << c.fault;
    EXPECT_EQ(head.cmd, c.cmd) << c.fault;
    EXPECT_EQ(head.pLen, c.pLen) << c.fault;
    // Whatever the head says, the record after the 16-byte head still decodes with printStatus 8,
    // so the answer body is untouched.
    EXPECT_EQ(StatusRecordDecode(answer->data() + 16).printStatus, 8u) << c.fault;
    // One connection serves every case, and the normal status exchange after each shows that a
    // "next 1" rule is spent by a single answer.
    ExpectNormalAnswer(host);
  }
}

TEST_F(Faults, RuleForACommandHoldsUntilClearedAndSparesOthers) {
  ControlOk("fault CheckStatus bad-echo 99");
  HostClient host = Connect();
  for (int i = 0; i < 3; ++i) {
    std::optional<PacketBytes> answer = host.Exchange(kCheckStatus);
    ASSERT_TRUE(answer);
    // The rule rewrites every CheckStatus echo to 99, while the GetPrnStatus exchanges in between
    // answer normally.
    EXPECT_EQ(PacketHeadDecode(answer->data()).cmd, 99u);
    ExpectNormalAnswer(host);
  }
  // The status shows a command rule as the command's number (4 for CheckStatus) followed by the
  // fault.
  EXPECT_EQ(ControlStatus()["fault"], "4 bad-echo 99");
  ControlOk("fault clear");
  std::optional<PacketBytes> answer = host.Exchange(kCheckStatus);
  ASSERT_TRUE(answer);
  EXPECT_EQ(PacketHeadDecode(answer->data()).cmd, kCheckStatus);
}

TEST_F(Faults, NextRuleCountsDownOverAnyCommands) {
  ControlOk("fault next 2 bad-magic");
  HostClient host = Connect();
  EXPECT_EQ(ControlStatus()["fault"], "next 2 bad-magic");
  // bad-magic puts kMagic2 first, so the first word shows whether the rule hit. The count goes
  // down once per answer whatever the command, and the rule disappears at zero.
  EXPECT_EQ(WireLoadU32(host.Exchange(Command::kEndDocument)->data()), kMagic2);
  EXPECT_EQ(ControlStatus()["fault"], "next 1 bad-magic");
  EXPECT_EQ(WireLoadU32(host.Exchange(Command::kGetPrnStatus, U32Payload(0))->data()), kMagic2);
  EXPECT_EQ(ControlStatus()["fault"], "");
  EXPECT_EQ(WireLoadU32(host.Exchange(Command::kEndDocument)->data()), kMagic1);
}

TEST_F(Faults, DelayedPageDataIsTakenWhenThePrinterClockGetsThere) {
  ControlOk("fault PrintPage delay 3000");
  HostClient host = Connect();
  ASSERT_TRUE(host.SendPage(PageHeaderMake(4, 4), PageData(4, 4)));
  // The delay is taken before the page data is read, so the page is not counted until the
  // simulated clock moves 3000 ms.
  ASSERT_TRUE(WaitForLog("fault delay 3000 ms before page data"));
  EXPECT_EQ(ControlStatus()["pages_received"], "0");
  Advance(milliseconds(3000));
  EXPECT_TRUE(WaitForStatus("pages_received", "1"));
}

TEST_F(Faults, ShortWriteOfAPageDiscardsIt) {
  ControlOk("fault PrintPage short-write 200");
  {
    HostClient host = Connect();
    ASSERT_TRUE(host.SendPage(PageHeaderMake(4, 4), PageData(4, 4)));
    ASSERT_TRUE(WaitForLog("took 200 bytes of a page"));
  }
  // Dropping the connection mid-page discards the page: none is counted, and free_memory reads 1
  // << 20, that is 1048576.
  ASSERT_TRUE(WaitForStatus("connected", "no"));
  std::map<std::string, std::string> status = ControlStatus();
  EXPECT_EQ(status["pages_received"], "0");
  EXPECT_EQ(status["free_memory"], std::to_string(1 << 20));
  // The PrintPage rule is cleared so that the next page goes through whole.
  ControlOk("fault clear");
  HostClient next = Connect();
  ASSERT_TRUE(next.SendPage(PageHeaderMake(4, 4), PageData(4, 4)));
  EXPECT_TRUE(WaitForStatus("pages_received", "1"));
}

}  // namespace
}  // namespace kelo::sim::testing
