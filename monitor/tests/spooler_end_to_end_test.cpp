// End to end: the spooler service loads kelomon as the language monitor of the printer's
// driver, opens its port and runs documents through it, and `kelo sim --port 2` is the
// printer: it consents to each document's start and end, receives the job page by page and
// keeps what it printed; a job cancelled while a page waits for the printer stops there.
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "page_records.h"
#include "end_to_end_fixture.h"

namespace {

using kelo::monitor::testing::PageRecord;
using kelo::testing::JobView;
using kelo::testing::WaitForCondition;

constexpr int kPort = 2;

class SpoolerEndToEnd : public kelo::testing::EndToEndTest {
 protected:
  SpoolerEndToEnd() : EndToEndTest({KELO_PROGRAM, KELOMON_LIBRARY, KELO_SPOOL_TEST_CONFIG, {}, {}, {}}) {}

  std::string Printed() const { return root() + "/printed"; }

  int MonitorLogCount(const std::string& text) const {
    const std::string log = MonitorLog();
    int count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
  }
};

TEST_F(SpoolerEndToEnd, TheServiceStartsAndEndsADocumentThroughKelomonWithThePrinter) {
  ASSERT_NO_FATAL_FAILURE(QueueAdd(kPort, false));
  ASSERT_GT(PrinterStart(kPort, Printed()), 0);
  const pid_t spooler = SpoolerStart();
  ASSERT_GT(spooler, 0);

  // A document without data: started and ended on the printer, no page in between.
  std::u16string name = u"Shop Label", document = u"Empty";
  HANDLE queue = nullptr;
  ASSERT_TRUE(OpenPrinterW(name.data(), &queue, nullptr));
  DOC_INFO_1W doc = {document.data(), nullptr, nullptr};
  const DWORD job = StartDocPrinterW(queue, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(job, 0u);
  ASSERT_TRUE(EndDocPrinter(queue));
  ClosePrinter(queue);

  EXPECT_TRUE(WaitForCondition([&] { return MonitorLog().find("-MyEndDocPort") != std::string::npos; })) << MonitorLog();
  EXPECT_EQ(PrinterValue(kPort, "documents"), "1");
  const std::string log = MonitorLog();
  for (const char* text : {"]InitializePrinttMonitor2 Mon New:", "]MyOpenPortEx:USB002 pfnOpen Ret:1\n", "]MyStartDocPort\n",
                           "]MyStartDocPort pfnStart Ret:1\n", "]Start Doc:Shop Label Port:USB002\n", "Cmd:00000007 pLen:00000030",
                           "](sd)SetPrinter Ret:1 L:", "]MyEndDocPort\n", "]EndDocPort Ret:1 Err:", "]SetJob Ret:1 Err:",
                           "](ed)SetPrinter Ret:1 L:", "Cmd:00000008 pLen:00000030", "]-MyEndDocPort\n"}) {
    EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
  }

  EXPECT_EQ(End(spooler, SIGTERM), 0);
  EXPECT_NE(MonitorLog().find("]MyShutdown\n"), std::string::npos) << MonitorLog();
}

TEST_F(SpoolerEndToEnd, AJobReachesThePrinterPageByPageExactlyAsTheStreamHoldsIt) {
  ASSERT_NO_FATAL_FAILURE(QueueAdd(kPort, true));
  ASSERT_GT(PrinterStart(kPort, Printed(), {"--speed", "60000"}), 0);
  ASSERT_GT(SpoolerStart(), 0);
  // The large label of the stream format (more than one 4 MiB write), the smallest page,
  // and two in between; the service hands them to the monitor in chunks of all sizes.
  const std::vector<std::vector<BYTE>> pages = {PageRecord(1200, 1800, 1), PageRecord(4, 4, 2), PageRecord(640, 480, 3),
                                                PageRecord(300, 200, 4)};
  const DWORD job = JobSpool(pages);

  std::optional<JobView> view;
  ASSERT_TRUE(WaitForCondition([&] { return (view = JobRead(job)) && (view->status & JOB_STATUS_PRINTED); })) << MonitorLog();
  EXPECT_EQ(view->totalPages, 4u);
  EXPECT_EQ(view->pagesPrinted, 4u);
  ASSERT_TRUE(WaitForCondition([&] { return PrinterValue(kPort, "pages_written") == "4"; }));
  for (size_t i = 0; i < pages.size(); ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "/printed/page-%04zu.bin", i + 1);
    const std::string printed = kelo::testing::ReadHostFile(root() + name);
    EXPECT_TRUE(printed == std::string(pages[i].begin(), pages[i].end())) << "page " << i + 1 << ": " << printed.size() << " bytes";
  }
  EXPECT_EQ(MonitorLogCount("]One Page Received Size:"), 4) << MonitorLog();
  EXPECT_NE(MonitorLog().find("]Total:4 Printed:4 Status:"), std::string::npos) << MonitorLog();
}

TEST_F(SpoolerEndToEnd, AJobCancelledWhileAPageWaitsForThePrinterStopsThere) {
  ASSERT_NO_FATAL_FAILURE(QueueAdd(kPort, false));
  // Printing stands still, and the printer's memory holds four pages of 100 x 100 pixels
  // (30080 bytes each) but not five.
  ASSERT_GT(PrinterStart(kPort, Printed(), {"--manual-clock", "--memory", "131072"}), 0);
  ASSERT_GT(SpoolerStart(), 0);
  std::vector<std::vector<BYTE>> pages;
  for (BYTE page = 1; page <= 8; ++page) pages.push_back(PageRecord(100, 100, page));
  const DWORD job = JobSpool(pages);

  ASSERT_TRUE(WaitForCondition([&] { return MonitorLogCount("]!!!!!! Memory Error:") >= 2; })) << MonitorLog();
  EXPECT_EQ(PrinterValue(kPort, "pages_received"), "4");
  const std::optional<JobView> view = JobRead(job);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->pagesPrinted, 4u);

  ASSERT_EQ(Kelo({"job", "cancel", std::to_string(job)}).exitCode, 0);
  EXPECT_TRUE(WaitForCondition([&] { return MonitorLog().find("]User Want to delete Page\n") != std::string::npos; })) << MonitorLog();
  EXPECT_TRUE(WaitForCondition([&] { return MonitorLog().find("]-MyEndDocPort\n") != std::string::npos; })) << MonitorLog();
  EXPECT_TRUE(WaitForCondition([&] { return !JobRead(job); })) << "the cancelled job is removed";

  // The printer prints what it had, and nothing more arrives.
  ASSERT_TRUE(PrinterControl(kPort, {"clock", "advance", "60000"}));
  EXPECT_TRUE(WaitForCondition([&] { return PrinterValue(kPort, "pages_printed") == "4"; }));
  EXPECT_EQ(PrinterValue(kPort, "pages_received"), "4");
  EXPECT_EQ(MonitorLog().find("]SetJob Ret:"), std::string::npos) << "a cancelled job is not reported out";
}

}  // namespace
