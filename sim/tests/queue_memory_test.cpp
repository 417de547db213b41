// The page queue and memory as the status record reports them, with printing driven by the
// manual clock.
#include <gtest/gtest.h>

#include <chrono>

#include "sim_fixture.h"

namespace kelo::sim::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr std::uint32_t kMemory = 1 << 20;
// 4 x 4 x 3 = 48 bytes, held as 128: a page's data is counted in whole multiples of 128.
constexpr std::uint32_t kSmallPage = 128;    // 4 x 4
constexpr std::uint32_t kLargePage = 12288;  // 64 x 64 x 3, already a multiple of 128

class QueueAndMemory : public SimTest {
 protected:
  // Sends a page without waiting for the printer to take it.
  void SendPage(HostClient& host, std::int32_t side, std::int32_t copies = 1) {
    // Nothing here waits for the printer to read the page.
    ASSERT_TRUE(host.SendPage(PageHeaderMake(side, side, copies), PageData(side, side)));
  }
  // Sends a page and makes sure the printer has it before the clock moves: the status
  // exchange on the same connection comes after it.
  void SendPageAndSync(HostClient& host, std::int32_t side, std::int32_t copies = 1) {
    SendPage(host, side, copies);
    EXPECT_TRUE(host.Status());
  }
  // Without an answer the expectation fails and an empty record is returned.
  PrinterStatusRecord Status(HostClient& host) {
    std::optional<PrinterStatusRecord> record = host.Status();
    EXPECT_TRUE(record);
    return record.value_or(PrinterStatusRecord{});
  }
};

TEST_F(QueueAndMemory, QueueCountAndFreeMemoryFollowPagesReceivedAndPrinted) {
  HostClient host = Connect();
  for (int i = 0; i < 3; ++i) SendPage(host, 4);
  // The status request comes after the three pages on the same connection, so all three are
  // queued: busy, three pages, 3 x 128 bytes held.
  PrinterStatusRecord record = Status(host);
  EXPECT_EQ(record.printStatus, 2u);
  EXPECT_EQ(record.queueCount, 3u);
  EXPECT_EQ(record.freeMemory, kMemory - 3 * kSmallPage);

  Advance(seconds(1));  // 60 pages a minute
  record = Status(host);
  // One page printed after 1 s frees its 128 bytes.
  EXPECT_EQ(record.queueCount, 2u);
  EXPECT_EQ(record.freeMemory, kMemory - 2 * kSmallPage);

  // The third page ends at exactly 3 s; 1 ms earlier one page is still queued.
  Advance(seconds(2) - milliseconds(1));
  EXPECT_EQ(Status(host).queueCount, 1u);
  Advance(milliseconds(1));
  record = Status(host);
  EXPECT_EQ(record.printStatus, 4u);
  EXPECT_EQ(record.queueCount, 0u);
  EXPECT_EQ(record.freeMemory, kMemory);
  EXPECT_EQ(ControlStatus()["pages_printed"], "3");
}

TEST_F(QueueAndMemory, EachCopyTakesThePrintTimeOfAPage) {
  // At 30 pages a minute each copy takes 2 s: three copies take 6 s, and the page stays in the
  // queue until its last copy.
  ControlOk("set speed 30");
  HostClient host = Connect();
  SendPageAndSync(host, 4, 3);
  Advance(seconds(6) - milliseconds(1));
  EXPECT_EQ(Status(host).queueCount, 1u);
  Advance(milliseconds(1));
  EXPECT_EQ(Status(host).queueCount, 0u);
}

TEST_F(QueueAndMemory, APageThatDoesNotFitWaitsUntilPagesArePrinted) {
  PrinterConfig config = TestConfig();
  // Room for two 12288-byte pages plus 1000 bytes, 25576 bytes in all.
  config.memoryBytes = 2 * kLargePage + 1000;
  StartPrinter(config);
  HostClient host = Connect();
  SendPage(host, 64);
  SendPage(host, 64);
  EXPECT_EQ(Status(host).freeMemory, 1000u);

  SendPage(host, 64);  // the socket holds it; the printer does not take it
  // The waiting page's size shows as page_waiting, and it is neither received nor queued.
  ASSERT_TRUE(WaitForStatus("page_waiting", std::to_string(kLargePage)));
  std::map<std::string, std::string> status = ControlStatus();
  EXPECT_EQ(status["pages_received"], "2");
  EXPECT_EQ(status["queue_count"], "2");

  // After 1 s one page is printed and 13288 bytes are free; the waiting page is taken, leaving
  // 1000 free again with two queued.
  Advance(seconds(1));
  ASSERT_TRUE(WaitForStatus("pages_received", "3"));
  status = ControlStatus();
  EXPECT_EQ(status["page_waiting"], "0");
  EXPECT_EQ(status["queue_count"], "2");
  EXPECT_EQ(status["free_memory"], "1000");
  EXPECT_EQ(Status(host).queueCount, 2u);
}

TEST_F(QueueAndMemory, FreeMemoryEqualToThePageIsEnough) {
  PrinterConfig config = TestConfig();
  config.memoryBytes = 2 * kLargePage;
  StartPrinter(config);
  HostClient host = Connect();
  SendPage(host, 64);
  // After one page exactly 12288 bytes remain, and a second page of that size is still accepted.
  EXPECT_EQ(Status(host).freeMemory, kLargePage);
  SendPage(host, 64);
  PrinterStatusRecord record = Status(host);
  EXPECT_EQ(record.queueCount, 2u);
  EXPECT_EQ(record.freeMemory, 0u);
}

TEST_F(QueueAndMemory, APageBeyondThePageLimitWaits) {
  // A page limit of 2 holds the third page back though memory has room for it.
  ControlOk("set page-limit 2");
  HostClient host = Connect();
  SendPage(host, 4);
  SendPage(host, 4);
  SendPage(host, 4);
  ASSERT_TRUE(WaitForStatus("page_waiting", std::to_string(kSmallPage)));
  EXPECT_EQ(ControlStatus()["queue_count"], "2");
  Advance(seconds(1));
  ASSERT_TRUE(WaitForStatus("pages_received", "3"));
  EXPECT_EQ(Status(host).queueCount, 2u);
}

TEST_F(QueueAndMemory, LoweringMemoryBelowWhatIsHeldShowsNoneFree) {
  HostClient host = Connect();
  SendPageAndSync(host, 64);
  // 4 KiB is less than the 12288 bytes already held, and free memory shows 0.
  ControlOk("set memory 4K");
  EXPECT_EQ(Status(host).freeMemory, 0u);
  Advance(seconds(1));
  // Once the page is printed the whole 4096 bytes are free.
  EXPECT_EQ(Status(host).freeMemory, 4096u);
}

TEST_F(QueueAndMemory, PausedPrinterHoldsItsPagesUntilResumed) {
  ControlOk("pause");
  HostClient host = Connect();
  SendPageAndSync(host, 4);
  Advance(seconds(10));
  PrinterStatusRecord record = Status(host);
  // Paused for 10 s, the page is still queued and the printer busy.
  EXPECT_EQ(record.printStatus, 2u);
  EXPECT_EQ(record.queueCount, 1u);
  // Maintenance still runs while paused.
  EXPECT_EQ(host.Exchange(Command::kCheckStatus).has_value(), true);
  // The check runs despite the pause.
  EXPECT_EQ(Status(host).printStatus, 8u);
  Advance(seconds(5));
  ControlOk("resume");
  // After the 5 s check ends and printing resumes, the page takes a full second from then.
  Advance(seconds(1) - milliseconds(1));
  EXPECT_EQ(Status(host).queueCount, 1u);
  Advance(milliseconds(1));
  EXPECT_EQ(Status(host).queueCount, 0u);
}

}  // namespace
}  // namespace kelo::sim::testing
