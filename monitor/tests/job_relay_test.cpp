// The job relay through kelomon's exports: pages written as the spooler writes them reach a
// virtual printer whole and in order, each only when the printer's status leaves room for it;
// the spooler's job follows the pages sent; a deleted job, a printer that stops answering, a
// failed write and a page too long for the printer fail the document, and the next document
// starts afresh.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "job/page_record.h"
#include "kelosim/clock.h"
#include "monitor_exports_fixture.h"
#include "protocol/device_packet.h"

namespace {

using namespace kelo::monitor::testing;
using kelo::sim::Fault;
using kelo::sim::FaultKind;
using kelo::testing::WaitForCondition;

// One page record: a header for a width x height picture with `pageKinds`, then data bytes
// that differ from page to page (`seed`).
std::vector<BYTE> PageRecord(LONG width, LONG height, BYTE seed, LONG pageKinds = 0) {
  PageHeader header;
  EXPECT_TRUE(PageHeaderInit(&header, width, height));
  header.PageKinds = pageKinds;
  std::vector<BYTE> record(PAGE_HEADER_SIZE + header.DataLength);
  PageHeaderEncode(&header, record.data());
  for (size_t i = PAGE_HEADER_SIZE; i < record.size(); ++i) record[i] = static_cast<BYTE>(i * 7 + seed);
  return record;
}

std::string Hex8(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

// One page of the printer takes 60 s / 20 pages per minute on its clock.
constexpr auto kOnePagePrinted = std::chrono::seconds(3);

class JobRelay : public MonitorExports {
 protected:
  // Plugs the printer of USB002 on the test's clock and starts a document of job `jobId`.
  void DocumentOpen(const kelo::sim::PrinterConfig& config = {}, DWORD jobId = 7) {
    printer_ = PrinterPlug(2, "SIM002", kelo::monitor::testing::kMakerDescription, config, &clock_);
    ASSERT_TRUE(printer_);
    port_ = PortOpen();
    ASSERT_TRUE(port_);
    ASSERT_TRUE(DocumentStart(port_, jobId)) << GetLastError();
  }

  void TearDown() override {
    // The stop event first: a sender still waiting for the printer ends at its next poll.
    if (table_ && !shutDown_) {
      table_->pfnShutdown(monitorHandle_);
      shutDown_ = true;
    }
    if (port_ && table_) table_->pfnClosePort(port_);
    if (spooling_) ClosePrinter(spooling_);
    MonitorExports::TearDown();
  }

  // Hands `bytes` to MyWritePort in calls of at most `chunk` bytes; false when a call failed.
  bool Write(const std::vector<BYTE>& bytes, size_t chunk = SIZE_MAX) {
    for (size_t offset = 0; offset < bytes.size();) {
      const DWORD size = static_cast<DWORD>(std::min(chunk, bytes.size() - offset));
      DWORD written = 0;
      if (!table_->pfnWritePort(port_, const_cast<BYTE*>(bytes.data() + offset), size, &written)) return false;
      EXPECT_EQ(written, size);
      offset += size;
    }
    return true;
  }

  std::uint32_t Received() { return printer_->printer().Snapshot().pagesReceived; }

  int LogCount(const std::string& start) const {
    int count = 0;
    for (const std::string& message : LogMessages()) count += message.starts_with(start);
    return count;
  }
  // Waits until `count` log lines start with `start`.
  bool WaitLogged(const std::string& start, int count = 1) {
    return WaitForCondition([&] { return LogCount(start) >= count; });
  }

  // A job of the print queue that is still being spooled: the spooler keeps it, with its
  // deleting bit, while it is written.
  DWORD SpoolingJob() {
    std::u16string name = kPrinter, document = u"Labels";
    EXPECT_TRUE(OpenPrinterW(name.data(), &spooling_, nullptr));
    DOC_INFO_1W doc{document.data(), nullptr, nullptr};
    return StartDocPrinterW(spooling_, 1, reinterpret_cast<LPBYTE>(&doc));
  }
  // A job that was spooled whole and waits in the queue.
  DWORD QueuedJob() {
    const DWORD job = SpoolingJob();
    EXPECT_TRUE(EndDocPrinter(spooling_));
    return job;
  }
  bool JobRead(DWORD job, JOB_INFO_1W* info) {
    static std::vector<BYTE> buffer(4096);
    DWORD needed = 0;
    if (!GetJobW(spooling_, job, 1, buffer.data(), static_cast<DWORD>(buffer.size()), &needed)) return false;
    *info = *reinterpret_cast<JOB_INFO_1W*>(buffer.data());
    return true;
  }

  kelo::sim::ManualClock clock_;
  kelo::sim::VirtualPrinter* printer_ = nullptr;
  HANDLE port_ = nullptr;
  HANDLE spooling_ = nullptr;
};

TEST_F(JobRelay, PagesReachThePrinterWholeInOrderAndInPiecesOfAtMost4MiB) {
  ASSERT_NO_FATAL_FAILURE(DocumentOpen());
  // The large label of the stream format: 1200 x 1800 pixels, 6480000 bytes of data.
  const std::vector<std::vector<BYTE>> pages = {PageRecord(1200, 1800, 1, 0x11), PageRecord(4, 4, 2, 0x22), PageRecord(640, 480, 3, 0x33)};
  std::vector<BYTE> stream;
  for (const auto& page : pages) stream.insert(stream.end(), page.begin(), page.end());
  ASSERT_TRUE(Write(stream, 65536));
  ASSERT_TRUE(table_->pfnEndDocPort(port_));
  ASSERT_EQ(Received(), 3u);
  // The status request before each page carried that page's PageKinds; the last was 0x33.
  EXPECT_EQ(printer_->printer().Snapshot().lastStatusArgument, 0x33u);

  clock_.Advance(4 * kOnePagePrinted);
  ASSERT_TRUE(printer_->output().WaitIdle(std::chrono::seconds(10)));
  for (size_t i = 0; i < pages.size(); ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "/page-%04zu.bin", i + 1);
    const std::string printed = kelo::testing::ReadHostFile(root() + "/SIM002.out" + name);
    EXPECT_TRUE(printed == std::string(pages[i].begin(), pages[i].end())) << "page " << i + 1;
  }

  EXPECT_TRUE(Logged("One Page Received Size:" + Hex8(6480000))) << LogText();
  EXPECT_TRUE(Logged("One Page Send Size:" + Hex8(6480000 + 128) + " M1:a5a5a5a5 M2:5a5a5a5a")) << LogText();
  EXPECT_TRUE(Logged("Send:" + Hex8(4194304) + " Ret:00000001")) << LogText();
  EXPECT_TRUE(Logged("Send:" + Hex8(6480000 - 4194304) + " Ret:00000001")) << LogText();
  EXPECT_TRUE(Logged("Send:00000080 Ret:00000001")) << LogText();
  EXPECT_EQ(LogCount("(th)SendToPrinter Ret:1"), 3);
  // The document ended normally: the last page is reported out.
  EXPECT_TRUE(LoggedStart("SetJob Ret:")) << LogText();
}

TEST_F(JobRelay, BusyAndIdlePrintersTakePages) {
  ASSERT_NO_FATAL_FAILURE(DocumentOpen());
  // The printer's clock stands still: it is idle for the first page and busy printing it
  // when the second comes.
  ASSERT_TRUE(Write(PageRecord(4, 4, 1)));
  ASSERT_TRUE(WaitForCondition([&] { return Received() == 1; }));
  ASSERT_TRUE(Write(PageRecord(4, 4, 2)));
  ASSERT_TRUE(WaitForCondition([&] { return Received() == 2; }));
  EXPECT_TRUE(LoggedStart("PrintStatus:00000004 QueueCount:00000000 PaperStstus:00000000")) << LogText();
  EXPECT_TRUE(LoggedStart("PrintStatus:00000002 QueueCount:00000001 PaperStstus:00000000")) << LogText();
}

// A printer state that holds pages (`printStatus` in its status) and the change that ends it.
struct HoldCase {
  const char* name;
  DWORD printStatus;
  void (*hold)(kelo::sim::VirtualPrinter&, kelo::sim::ManualClock&);
  void (*release)(kelo::sim::VirtualPrinter&, kelo::sim::ManualClock&);
};

void PrintTo(const HoldCase& c, std::ostream* out) { *out << c.name; }

class PrinterHolds : public JobRelay, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(PrinterHolds, ThePageUntilThePrinterIsReady) {
  const HoldCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(DocumentOpen());
  c.hold(*printer_, clock_);
  ASSERT_TRUE(Write(PageRecord(4, 4, 1)));
  // Asked twice and still held: the printer has not had the page.
  ASSERT_TRUE(WaitLogged("PrintStatus:" + Hex8(c.printStatus) + " ", 2)) << LogText();
  EXPECT_EQ(Received(), 0u);
  c.release(*printer_, clock_);
  EXPECT_TRUE(WaitForCondition([&] { return Received() == 1; })) << LogText();
  EXPECT_TRUE(table_->pfnEndDocPort(port_));
}

INSTANTIATE_TEST_SUITE_P(
    InErrorOrChecking, PrinterHolds,
    ::testing::Values(
        HoldCase{"CoverOpen", 0, [](kelo::sim::VirtualPrinter& p, kelo::sim::ManualClock&) { p.printer().SetCoverOpen(true); },
                 [](kelo::sim::VirtualPrinter& p, kelo::sim::ManualClock&) { p.printer().SetCoverOpen(false); }},
        HoldCase{
            "StatusCheck", 8, [](kelo::sim::VirtualPrinter& p, kelo::sim::ManualClock&) { p.printer().Execute(CMD_CHECK_STATUS, 0); },
            [](kelo::sim::VirtualPrinter&, kelo::sim::ManualClock& clock) { clock.Advance(kelo::sim::PrinterConfig{}.statusCheckTime); }}),
    [](const ::testing::TestParamInfo<HoldCase>& param) { return std::string(param.param.name); });

TEST_F(JobRelay, AJobWhosePageWaitsForAPrinterFaultShowsTheFaultUntilThePageGoes) {
  const DWORD job = SpoolingJob();
  ASSERT_NE(job, 0u);
  ASSERT_NO_FATAL_FAILURE(DocumentOpen({}, job));
  printer_->printer().SetCoverOpen(true);
  ASSERT_TRUE(Write(PageRecord(4, 4, 1)));
  JOB_INFO_1W info{};
  ASSERT_TRUE(WaitForCondition([&] { return JobRead(job, &info) && info.pStatus; })) << LogText();
  EXPECT_TRUE(std::u16string(info.pStatus) == u"printer: cover open");
  EXPECT_TRUE(info.Status & JOB_STATUS_USER_INTERVENTION);
  // Told once, however often the printer is asked.
  ASSERT_TRUE(WaitLogged("PrintStatus:00000000 ", 3)) << LogText();
  EXPECT_EQ(LogCount("Job Fault:"), 1) << LogText();

  printer_->printer().SetCoverOpen(false);
  ASSERT_TRUE(WaitLogged("Total:")) << LogText();
  ASSERT_TRUE(JobRead(job, &info));
  EXPECT_EQ(info.pStatus, nullptr);
  EXPECT_EQ(info.Status & JOB_STATUS_USER_INTERVENTION, 0u);
  EXPECT_EQ(info.PagesPrinted, 1u);
  EXPECT_TRUE(table_->pfnEndDocPort(port_));
}

TEST_F(JobRelay, ADocumentOfAJobThatWentOnCountsFromThePagesPrintedBefore) {
  const DWORD job = SpoolingJob();
  ASSERT_NE(job, 0u);
  // The spooler runs the job again after two printed pages, sending the third page on.
  JOB_INFO_1W info{};
  ASSERT_TRUE(JobRead(job, &info));
  info.PagesPrinted = 2;
  info.TotalPages = 3;
  ASSERT_TRUE(SetJobW(spooling_, job, 1, reinterpret_cast<LPBYTE>(&info), 0));
  ASSERT_NO_FATAL_FAILURE(DocumentOpen({}, job));
  ASSERT_TRUE(Write(PageRecord(4, 4, 3)));
  ASSERT_TRUE(WaitLogged("Total:3 Printed:3 ")) << LogText();
  ASSERT_TRUE(JobRead(job, &info));
  EXPECT_EQ(info.PagesPrinted, 3u);
  EXPECT_TRUE(table_->pfnEndDocPort(port_));
}

TEST_F(JobRelay, APrinterHolding64PagesGetsTheNextOnlyOnceItHolds63) {
  kelo::sim::PrinterConfig config;
  config.pageLimit = 100;  // the printer would take more: the monitor holds the page
  ASSERT_NO_FATAL_FAILURE(DocumentOpen(config));
  std::vector<BYTE> stream;
  for (int i = 0; i < 65; ++i) {
    const auto page = PageRecord(4, 4, static_cast<BYTE>(i));
    stream.insert(stream.end(), page.begin(), page.end());
  }
  ASSERT_TRUE(Write(stream));
  ASSERT_TRUE(WaitForCondition([&] { return Received() == 64; })) << Received();
  ASSERT_TRUE(WaitLogged("!!!!!! Queue Full", 2)) << LogText();
  EXPECT_TRUE(LogContains("]PrintStatus:00000002 QueueCount:00000040 ")) << LogText();
  EXPECT_EQ(Received(), 64u);

  clock_.Advance(kOnePagePrinted);  // one page printed: 63 held
  EXPECT_TRUE(WaitForCondition([&] { return Received() == 65; })) << LogText();
  EXPECT_TRUE(table_->pfnEndDocPort(port_));
}

TEST_F(JobRelay, FreeMemoryEqualToThePageIsEnoughAndLessHoldsIt) {
  kelo::sim::PrinterConfig config;
  config.memoryBytes = 128;  // exactly one 4 x 4 page
  ASSERT_NO_FATAL_FAILURE(DocumentOpen(config));
  ASSERT_TRUE(Write(PageRecord(4, 4, 1)));
  ASSERT_TRUE(WaitForCondition([&] { return Received() == 1; })) << LogText();
  ASSERT_TRUE(Write(PageRecord(4, 4, 2)));
  ASSERT_TRUE(WaitLogged("!!!!!! Memory Error:00000000 need 00000080", 2)) << LogText();
  EXPECT_EQ(Received(), 1u);
  clock_.Advance(kOnePagePrinted);  // the first page printed frees its memory
  EXPECT_TRUE(WaitForCondition([&] { return Received() == 2; })) << LogText();
  EXPECT_TRUE(table_->pfnEndDocPort(port_));
}

TEST_F(JobRelay, TheJobShowsThePagesSentToThePrinter) {
  const DWORD job = SpoolingJob();
  ASSERT_NE(job, 0u);
  ASSERT_NO_FATAL_FAILURE(DocumentOpen({}, job));
  for (BYTE page = 1; page <= 3; ++page) {
    ASSERT_TRUE(Write(PageRecord(8, 4, page)));
    ASSERT_TRUE(WaitLogged("Total:", page)) << LogText();
    JOB_INFO_1W info{};
    ASSERT_TRUE(JobRead(job, &info));
    EXPECT_EQ(info.PagesPrinted, page);
  }
  EXPECT_EQ(LogCount("**JobId:"), 0);
  EXPECT_TRUE(table_->pfnEndDocPort(port_));
}

TEST_F(JobRelay, ADeletedJobStopsTheSenderWithinAPollAndLaterWritesFail) {
  const DWORD job = SpoolingJob();
  ASSERT_NE(job, 0u);
  ASSERT_NO_FATAL_FAILURE(DocumentOpen({}, job));
  printer_->printer().SetCoverOpen(true);
  const auto page = PageRecord(4, 4, 1);
  ASSERT_TRUE(Write(page));
  ASSERT_TRUE(Write(page));
  ASSERT_TRUE(WaitLogged("PrintStatus:00000000 ", 2)) << LogText();

  const int pollsBefore = LogCount("PrintStatus:");
  ASSERT_TRUE(SetJobW(spooling_, job, 0, nullptr, JOB_CONTROL_DELETE)) << GetLastError();
  ASSERT_TRUE(WaitLogged("User Want to delete Page")) << LogText();
  // One poll may have been under way when the job was deleted; the next one sees it.
  EXPECT_LE(LogCount("PrintStatus:") - pollsBefore, 2) << LogText();
  EXPECT_TRUE(LogContains("(th)SendToPrinter Ret:-100")) << LogText();
  // The job went from spooling (0x8) to spooling with the printer's fault shown (0x400 user
  // intervention), then to deleting (0x4) too.
  EXPECT_TRUE(Logged("SendToPrinter Status 8 -> 1032 (printer: cover open)")) << LogText();
  EXPECT_TRUE(Logged("SendToPrinter Status 1032 -> 1036 (printer: cover open)")) << LogText();

  DWORD written = 99;
  SetLastError(0);
  EXPECT_FALSE(table_->pfnWritePort(port_, const_cast<BYTE*>(page.data()), static_cast<DWORD>(page.size()), &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_READY));
  EXPECT_EQ(written, 0u);
  EXPECT_TRUE(Logged("Thread Out:1")) << LogText();

  EXPECT_TRUE(table_->pfnEndDocPort(port_));
  EXPECT_FALSE(LoggedStart("SetJob Ret:")) << "a deleted job is not reported out";
  printer_->printer().SetCoverOpen(false);
  EXPECT_EQ(Received(), 0u);
}

// A device fault that fails the document at its second page, and what the monitor logs.
struct DeviceFaultCase {
  const char* name;
  std::uint32_t cmd;
  Fault fault;
  LONG width, height;  // of the pages after the first
  const char* logged;
  const char* reason;   // the status text the job gets
  DWORD surelyPrinted;  // pages the printer's last status answer showed printed
};

void PrintTo(const DeviceFaultCase& c, std::ostream* out) { *out << c.name; }

class DeviceFaults : public JobRelay, public ::testing::WithParamInterface<DeviceFaultCase> {};

TEST_P(DeviceFaults, FailTheDocumentAskForARestartAndTheNextDocumentStartsEmpty) {
  const DeviceFaultCase& c = GetParam();
  const DWORD job = QueuedJob();
  ASSERT_NE(job, 0u);
  ASSERT_NO_FATAL_FAILURE(DocumentOpen({}, job));
  // A first page goes through, and the job shows it.
  ASSERT_TRUE(Write(PageRecord(4, 4, 1, 1)));
  ASSERT_TRUE(WaitLogged("Total:")) << LogText();
  JOB_INFO_1W info{};
  ASSERT_TRUE(JobRead(job, &info));
  EXPECT_EQ(info.PagesPrinted, 1u);
  // The printer prints it before the fault comes.
  clock_.Advance(kOnePagePrinted);
  ASSERT_TRUE(WaitForCondition([&] { return printer_->printer().Snapshot().pagesPrinted == 1; }));

  std::string error;
  ASSERT_TRUE(printer_->faults().SetForCommand(c.cmd, c.fault, &error)) << error;
  ASSERT_TRUE(Write(PageRecord(c.width, c.height, 2, 1)));
  ASSERT_TRUE(Write(PageRecord(c.width, c.height, 3, 1)));
  ASSERT_TRUE(WaitLogged(c.logged)) << LogText();
  // The spooler hears why, and from which page the job can go on, before the restart.
  EXPECT_TRUE(WaitLogged(std::string("Job Error:") + c.reason + " Printed:" + std::to_string(c.surelyPrinted) + " Ret:1")) << LogText();
  // The spooler's next write fails, and the job is to be sent again from its start: the
  // spooler queues it afresh, with nothing printed.
  const auto more = PageRecord(4, 4, 4, 1);
  DWORD written = 99;
  SetLastError(0);
  EXPECT_FALSE(table_->pfnWritePort(port_, const_cast<BYTE*>(more.data()), static_cast<DWORD>(more.size()), &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_READY));
  EXPECT_EQ(written, 0u);
  ASSERT_TRUE(JobRead(job, &info));
  EXPECT_EQ(info.PagesPrinted, 0u);
  EXPECT_TRUE(table_->pfnEndDocPort(port_));
  EXPECT_FALSE(LoggedStart("SetJob Ret:")) << "a failed document is not reported out";

  // The next document on the port sends its own page and nothing left of the last one.
  printer_->faults().Clear();
  ASSERT_TRUE(DocumentStart(port_, job));
  ASSERT_TRUE(Write(PageRecord(4, 4, 5, 0x55)));
  EXPECT_TRUE(table_->pfnEndDocPort(port_));
  EXPECT_EQ(Received(), 2u);
  EXPECT_EQ(printer_->printer().Snapshot().lastStatusArgument, 0x55u);
}

// Pages larger than what the device socket buffers make a stalled printer fail the write.
INSTANTIATE_TEST_SUITE_P(OfThePrinter, DeviceFaults,
                         ::testing::Values(DeviceFaultCase{"NoAnswerToTheStatus", CMD_GET_PRN_STATUS,
                                                           Fault{FaultKind::kNoAnswer, std::nullopt}, 4, 4, "Predicted Error -3 ",
                                                           "printer did not answer", 0},
                                           DeviceFaultCase{"PageWritesStall", CMD_PRINT_PAGE, Fault{FaultKind::kShortWrite, 64}, 1200, 1800,
                                                           "Unknown Error Ret:0", "printer did not take the page", 1}),
                         [](const ::testing::TestParamInfo<DeviceFaultCase>& param) { return std::string(param.param.name); });

TEST_F(JobRelay, APageLongerThanThePrinterCanTakeFailsTheDocumentAfterThePagesBeforeIt) {
  ASSERT_NO_FATAL_FAILURE(DocumentOpen());
  PageHeader header;
  ASSERT_TRUE(PageHeaderInit(&header, 4, 4));
  header.DataLength = PAGE_DATA_LENGTH_MAX + 128;
  std::vector<BYTE> stream = PageRecord(4, 4, 1);
  stream.resize(stream.size() + PAGE_HEADER_SIZE);
  PageHeaderEncode(&header, stream.data() + stream.size() - PAGE_HEADER_SIZE);
  const auto after = PageRecord(4, 4, 2);
  stream.insert(stream.end(), after.begin(), after.end());
  ASSERT_TRUE(Write(stream));

  ASSERT_TRUE(WaitLogged("Page Error Stop")) << LogText();
  // The longest page: 1252 x 3000 pixels, 3 bytes each, rounded up to a multiple of 128.
  EXPECT_TRUE(Logged("Page Size Error:" + Hex8(11268096 + 128) + " Max:" + Hex8(11268096))) << LogText();
  EXPECT_EQ(Received(), 1u);
  DWORD written = 0;
  EXPECT_FALSE(table_->pfnWritePort(port_, stream.data(), PAGE_HEADER_SIZE, &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_READY));
  EXPECT_TRUE(table_->pfnEndDocPort(port_));
  EXPECT_FALSE(LoggedStart("SetJob Ret:"));
  EXPECT_EQ(Received(), 1u);
}

TEST_F(JobRelay, AShutdownEndsTheSenderOfAWaitingPage) {
  ASSERT_NO_FATAL_FAILURE(DocumentOpen());
  printer_->printer().SetCoverOpen(true);
  ASSERT_TRUE(Write(PageRecord(4, 4, 1)));
  ASSERT_TRUE(WaitLogged("PrintStatus:00000000 ")) << LogText();
  table_->pfnShutdown(monitorHandle_);
  shutDown_ = true;
  // The sender ends at its poll wait; the document's end does not wait for the printer.
  EXPECT_TRUE(table_->pfnEndDocPort(port_));
  printer_->printer().SetCoverOpen(false);
  EXPECT_EQ(Received(), 0u);
}

TEST_F(JobRelay, AShutdownWaitsForASenderInsideAnExchangeBeforeFreeingWhatItUses) {
  ASSERT_NO_FATAL_FAILURE(DocumentOpen());
  // The printer holds its answer to the sender's status request until the test moves its clock.
  std::string error;
  ASSERT_TRUE(printer_->faults().SetForNext(1, Fault{FaultKind::kDelay, 1000}, &error)) << error;
  ASSERT_TRUE(Write(PageRecord(4, 4, 1)));
  ASSERT_TRUE(WaitLogged("Write Success:", 2)) << LogText();  // after the document's start, the sender's request

  std::atomic<bool> returned{false};
  int sendsLoggedOnReturn = -1;
  std::thread shutdown([&] {
    table_->pfnShutdown(monitorHandle_);
    sendsLoggedOnReturn = LogCount("(th)SendToPrinter Ret:");
    returned = true;
  });
  // Nothing lets the sender go yet: a shutdown that did not wait for it would be back by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(returned);
  clock_.Advance(std::chrono::milliseconds(1000));
  shutdown.join();
  shutDown_ = true;
  EXPECT_EQ(sendsLoggedOnReturn, 1) << LogText();
  EXPECT_TRUE(table_->pfnEndDocPort(port_));
}

TEST_F(JobRelay, AHalfCollectedPageIsDroppedAtTheDocumentsEndAndFailsTheJob) {
  const DWORD job = QueuedJob();
  ASSERT_NE(job, 0u);
  ASSERT_NO_FATAL_FAILURE(DocumentOpen({}, job));
  const auto page = PageRecord(8, 8, 1);
  ASSERT_TRUE(Write(std::vector<BYTE>(page.begin(), page.begin() + PAGE_HEADER_SIZE + 10)));
  EXPECT_TRUE(table_->pfnEndDocPort(port_));
  EXPECT_TRUE(Logged("Data Exit!!!!!!!!")) << LogText();
  EXPECT_EQ(Received(), 0u);
  // A job that lacks a page is not reported out: it is in error, saying why.
  EXPECT_FALSE(LoggedStart("SetJob Ret:")) << LogText();
  JOB_INFO_1W info{};
  ASSERT_TRUE(JobRead(job, &info));
  EXPECT_TRUE(info.Status & JOB_STATUS_ERROR);
  EXPECT_TRUE(info.pStatus && std::u16string(info.pStatus) == u"the job's data ends inside a page");
  // The next document starts with a fresh header.
  ASSERT_TRUE(DocumentStart(port_));
  ASSERT_TRUE(Write(page));
  EXPECT_TRUE(table_->pfnEndDocPort(port_));
  EXPECT_EQ(Received(), 1u);
}

}  // namespace
