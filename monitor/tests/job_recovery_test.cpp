// Jobs through the spooler service, kelomon and a virtual printer that meet trouble: a device
// fault at page 3 of 5, a printer killed and started again, a spooler service killed in the
// middle of a job, damaged spool files and a printer that keeps failing. No page is lost,
// a page comes out twice only if the printer held it when the fault came, and whatever
// cannot print is held with its reason until it is resumed or cancelled.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "page_records.h"
#include "end_to_end_fixture.h"

namespace {

using kelo::monitor::testing::PageRecord;
using kelo::testing::JobView;
using kelo::testing::WaitForCondition;

constexpr int kPort = 2;
constexpr auto kLongWait = std::chrono::seconds(90);

// Pages of 100 x 100 pixels: 30080 bytes of data each, so that a printer memory of 64 KiB
// holds two of them and not three.
std::vector<std::vector<BYTE>> Pages(int count, BYTE firstSeed) {
  std::vector<std::vector<BYTE>> pages;
  for (int page = 0; page < count; ++page) pages.push_back(PageRecord(100, 100, static_cast<BYTE>(firstSeed + page)));
  return pages;
}
const std::vector<std::string> kTwoPagePrinter = {"--manual-clock", "--memory", "65536"};

std::string Text(const std::vector<BYTE>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class JobRecovery : public kelo::testing::EndToEndTest {
 protected:
  JobRecovery() : EndToEndTest({KELO_PROGRAM, KELOMON_LIBRARY, KELO_SPOOL_TEST_CONFIG, {}, {}, {}}) {}

  std::string Out(const std::string& name) const { return root() + "/" + name; }

  bool JobHas(DWORD job, const std::function<bool(const JobView&)>& test) {
    auto view = JobRead(job);
    return view && test(*view);
  }

  // Spools five pages to a printer whose clock stands still and whose memory holds two
  // pages, and waits until pages 1 and 2 are in the printer and page 3 waits for room.
  DWORD PrintUntilPageThreeWaits(const std::vector<std::vector<BYTE>>& pages) {
    const DWORD job = JobSpool(pages);
    EXPECT_TRUE(WaitForCondition([&] { return JobHas(job, [](const JobView& v) { return v.pagesPrinted == 2; }); }, kLongWait));
    EXPECT_TRUE(WaitForCondition([&] { return MonitorLog().find("]!!!!!! Memory Error:") != std::string::npos; }, kLongWait));
    EXPECT_EQ(PrinterValue(kPort, "pages_received"), "2");
    return job;
  }

  // Lets the printer's clock run until the job is printed (printers keep printed jobs here)
  // and the printer has printed and written out every page it took.
  bool PrintToTheEnd(DWORD job) {
    return WaitForCondition(
        [&] {
          PrinterControl(kPort, {"clock", "advance", "60000"});
          return JobHas(job, [](const JobView& v) { return (v.status & JOB_STATUS_PRINTED) != 0; }) &&
                 PrinterValue(kPort, "queue_count") == "0" && PrinterValue(kPort, "pages_written") == PrinterValue(kPort, "pages_printed");
        },
        kLongWait);
  }
};

// How often each of `pages` came out among `printed`; a printed page that is none of them
// counts under pages.size().
std::vector<int> TimesPrinted(const std::vector<std::vector<BYTE>>& pages, const std::vector<std::string>& printed) {
  std::vector<int> times(pages.size() + 1, 0);
  for (const auto& out : printed) {
    size_t which = 0;
    while (which < pages.size() && Text(pages[which]) != out) ++which;
    ++times[which];
  }
  return times;
}

struct DeviceFault {
  const char* name;
  std::vector<std::string> request;  // to the printer's control channel; empty: the printer is killed
  const char* reason;                // what the monitor tells the spooler
};

class DeviceFaultAtPageThree : public JobRecovery, public ::testing::WithParamInterface<DeviceFault> {};

TEST_P(DeviceFaultAtPageThree, EveryPagePrintsAndOnlyThePagesThePrinterHeldCanComeTwice) {
  ASSERT_NO_FATAL_FAILURE(QueueAdd(kPort, true));
  const pid_t printer = PrinterStart(kPort, Out("printed1"), kTwoPagePrinter);
  SpoolerStart({"--retry-delay", "0"});
  const auto pages = Pages(5, 1);
  const DWORD job = PrintUntilPageThreeWaits(pages);

  const DeviceFault& fault = GetParam();
  if (fault.request.empty()) {
    End(printer, SIGKILL);
    // The monitor loses the printer in the middle of the job; the job stays, retrying.
    ASSERT_TRUE(WaitForCondition([&] { return MonitorLog().find("]Job Error:") != std::string::npos; }, kLongWait)) << MonitorLog();
    PrinterStart(kPort, Out("printed2"), kTwoPagePrinter);
  } else {
    ASSERT_TRUE(PrinterControl(kPort, fault.request));
  }
  // The fault stopped the document before the printer's clock moves on.
  ASSERT_TRUE(
      WaitForCondition([&] { return MonitorLog().find(std::string("]Job Error:") + fault.reason) != std::string::npos; }, kLongWait))
      << MonitorLog();
  ASSERT_TRUE(PrintToTheEnd(job)) << JobListLine(job) << "\n" << MonitorLog();

  std::vector<std::string> printed = PrintedPages(Out("printed1"));
  for (const auto& page : PrintedPages(Out("printed2"))) printed.push_back(page);
  const std::vector<int> times = TimesPrinted(pages, printed);
  EXPECT_EQ(times[pages.size()], 0) << "a printed page that is no page of the job";
  // Pages 1 and 2 were in the printer when the fault came and may come out twice; the
  // pages after them come out once.
  for (size_t page = 0; page < 2; ++page) EXPECT_TRUE(times[page] == 1 || times[page] == 2) << "page " << page + 1 << ": " << times[page];
  for (size_t page = 2; page < pages.size(); ++page) EXPECT_EQ(times[page], 1) << "page " << page + 1;
  const auto view = JobRead(job);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->pagesPrinted, 5u);
  EXPECT_EQ(view->statusText, "");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DeviceFaultAtPageThree,
    ::testing::Values(DeviceFault{"NoAnswer", {"fault", "next", "1", "no-answer"}, "printer did not answer"},
                      DeviceFault{"AnswerLaterThanTheTimeOut", {"fault", "next", "1", "delay", "7000"}, "printer did not answer"},
                      DeviceFault{"ShortRead", {"fault", "next", "1", "short-read"}, "printer did not answer"},
                      DeviceFault{"BadEcho", {"fault", "next", "1", "bad-echo"}, "printer gave a malformed answer"},
                      DeviceFault{"ShortWrite", {"fault", "next", "1", "short-write"}, "printer did not answer"},
                      DeviceFault{"PrinterKilledAndStartedAgain", {}, "printer "}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(JobRecovery, AServiceKilledInTheMiddleOfAJobGoesOnAfterThePagesPrinted) {
  ASSERT_NO_FATAL_FAILURE(QueueAdd(kPort, true));
  PrinterStart(kPort, Out("printed"), kTwoPagePrinter);
  const pid_t spooler = SpoolerStart();
  const auto pages = Pages(5, 11);
  const DWORD job = PrintUntilPageThreeWaits(pages);

  End(spooler, SIGKILL);
  SpoolerStart();
  ASSERT_TRUE(PrintToTheEnd(job)) << JobListLine(job) << "\n" << MonitorLog();
  // The printer kept pages 1 and 2 through the service's death: each page once, in order.
  const std::vector<std::string> printed = PrintedPages(Out("printed"));
  ASSERT_EQ(printed.size(), pages.size());
  for (size_t page = 0; page < pages.size(); ++page) EXPECT_TRUE(printed[page] == Text(pages[page])) << "page " << page + 1;
}

TEST_F(JobRecovery, ADamagedSpoolFileFailsItsJobWithItsReasonAndTheNextJobPrints) {
  ASSERT_NO_FATAL_FAILURE(QueueAdd(kPort, true));
  struct Damage {
    const char* name;
    std::function<void(const std::string& path)> apply;
  };
  const Damage damages[] = {
      {"cut to half", [](const std::string& path) { std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2); }},
      {"emptied", [](const std::string& path) { std::filesystem::resize_file(path, 0); }},
      {"one byte changed",
       [](const std::string& path) {
         std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(40000);
         file.put('\x5A' ^ static_cast<char>(file.peek()));
       }},
  };
  // The service is not running yet, so that the files are damaged before they are sent.
  std::vector<DWORD> damaged;
  for (const auto& damage : damages) {
    damaged.push_back(JobSpool(Pages(3, 21)));
    damage.apply(JobDataPath(damaged.back()));
  }
  // A job whose last page record is cut short in the data the application wrote.
  auto cutPages = Pages(2, 31);
  cutPages[1].resize(PAGE_HEADER_SIZE + 1000);
  const DWORD cut = JobSpool(cutPages);
  const auto pages = Pages(2, 41);
  const DWORD next = JobSpool(pages);

  PrinterStart(kPort, Out("printed"), {"--speed", "60000"});
  SpoolerStart();
  ASSERT_TRUE(
      WaitForCondition([&] { return JobHas(next, [](const JobView& v) { return (v.status & JOB_STATUS_PRINTED) != 0; }); }, kLongWait))
      << MonitorLog();
  for (size_t i = 0; i < damaged.size(); ++i) {
    const auto view = JobRead(damaged[i]);
    ASSERT_TRUE(view) << damages[i].name;
    EXPECT_TRUE(view->status & JOB_STATUS_ERROR) << damages[i].name;
    EXPECT_TRUE(view->statusText.starts_with("The spool file is damaged: ")) << damages[i].name << ": " << view->statusText;
    EXPECT_NE(JobListLine(damaged[i]).find("\theld\t"), std::string::npos) << JobListLine(damaged[i]);
  }
  const auto cutView = JobRead(cut);
  ASSERT_TRUE(cutView);
  EXPECT_TRUE(cutView->status & JOB_STATUS_ERROR);
  EXPECT_EQ(cutView->status & JOB_STATUS_PRINTED, 0u);
  EXPECT_EQ(cutView->statusText, "error: the job's data ends inside a page");

  // Nothing of the damaged jobs reached the printer; of the cut one, its whole page.
  EXPECT_TRUE(WaitForCondition([&] { return PrinterValue(kPort, "pages_written") == "3"; }));
  const std::vector<std::string> printed = PrintedPages(Out("printed"));
  ASSERT_EQ(printed.size(), 3u);
  EXPECT_TRUE(printed[0] == Text(cutPages[0]));
  EXPECT_TRUE(printed[1] == Text(pages[0]));
  EXPECT_TRUE(printed[2] == Text(pages[1]));
}

TEST_F(JobRecovery, AJobThePrinterKeepsFailingIsHeldThenResumedOrCancelled) {
  ASSERT_NO_FATAL_FAILURE(QueueAdd(kPort, true));
  PrinterStart(kPort, Out("printed"), {"--speed", "60000"});
  ASSERT_TRUE(PrinterControl(kPort, {"fault", "GetPrnStatus", "bad-echo"}));
  SpoolerStart({"--retry-delay", "0", "--retries", "1"});
  const auto pages = Pages(3, 51);
  const DWORD job = JobSpool(pages);
  const std::string reason = "error: printer gave a malformed answer \xE2\x80\x94 held after 1 retries";
  ASSERT_TRUE(WaitForCondition([&] { return JobListLine(job).find(reason) != std::string::npos; }, kLongWait)) << JobListLine(job);
  EXPECT_NE(JobListLine(job).find("\theld\t0/3\t"), std::string::npos) << JobListLine(job);

  const DWORD other = JobSpool(Pages(1, 61));
  ASSERT_TRUE(WaitForCondition([&] { return JobListLine(other).find("\theld\t") != std::string::npos; }, kLongWait)) << JobListLine(other);
  ASSERT_EQ(Kelo({"job", "cancel", std::to_string(other)}).exitCode, 0);
  EXPECT_TRUE(WaitForCondition([&] { return !JobRead(other); }));

  ASSERT_TRUE(PrinterControl(kPort, {"fault", "clear"}));
  ASSERT_EQ(Kelo({"job", "resume", std::to_string(job)}).exitCode, 0);
  ASSERT_TRUE(
      WaitForCondition([&] { return JobHas(job, [](const JobView& v) { return (v.status & JOB_STATUS_PRINTED) != 0; }); }, kLongWait))
      << JobListLine(job);
  EXPECT_TRUE(WaitForCondition([&] { return PrinterValue(kPort, "pages_written") == "3"; }));
  const std::vector<std::string> printed = PrintedPages(Out("printed"));
  ASSERT_EQ(printed.size(), pages.size());
  for (size_t page = 0; page < pages.size(); ++page) EXPECT_TRUE(printed[page] == Text(pages[page])) << "page " << page + 1;
}

TEST_F(JobRecovery, AJobWaitingForItsRetryShowsWhyAndCanBeCancelled) {
  ASSERT_NO_FATAL_FAILURE(QueueAdd(kPort, false));
  PrinterStart(kPort, Out("printed"), {"--speed", "60000"});
  ASSERT_TRUE(PrinterControl(kPort, {"fault", "GetPrnStatus", "no-answer"}));
  SpoolerStart({"--retry-delay", "600"});
  const DWORD job = JobSpool(Pages(2, 71));
  const std::string waiting = "\tqueued\t0/2\tLabels\terror: printer did not answer \xE2\x80\x94 retrying in 600 s";
  ASSERT_TRUE(WaitForCondition([&] { return JobListLine(job).find(waiting) != std::string::npos; }, kLongWait)) << JobListLine(job);
  ASSERT_EQ(Kelo({"job", "cancel", std::to_string(job)}).exitCode, 0);
  EXPECT_TRUE(WaitForCondition([&] { return !JobRead(job); }));
}

struct PrinterCondition {
  const char* name;
  const char* on;
  const char* off;
  const char* shown;
};

class APrinterFaultMidJob : public JobRecovery, public ::testing::WithParamInterface<PrinterCondition> {};

TEST_P(APrinterFaultMidJob, ShowsItsReasonInTheJobListUntilItIsCleared) {
  ASSERT_NO_FATAL_FAILURE(QueueAdd(kPort, true));
  PrinterStart(kPort, Out("printed"), kTwoPagePrinter);
  SpoolerStart();
  const auto pages = Pages(5, 81);
  const DWORD job = PrintUntilPageThreeWaits(pages);

  const PrinterCondition& condition = GetParam();
  ASSERT_TRUE(PrinterControl(kPort, {"set", condition.name, condition.on}));
  ASSERT_TRUE(WaitForCondition([&] {
    return JobListLine(job).find(std::string("\tprinting\t2/5\tLabels\t") + condition.shown) != std::string::npos;
  })) << JobListLine(job);
  ASSERT_TRUE(PrinterControl(kPort, {"set", condition.name, condition.off}));
  ASSERT_TRUE(PrintToTheEnd(job)) << JobListLine(job);
  EXPECT_EQ(JobRead(job)->statusText, "");
  EXPECT_EQ(PrintedPages(Out("printed")).size(), pages.size());
}

INSTANTIATE_TEST_SUITE_P(Conditions, APrinterFaultMidJob,
                         ::testing::Values(PrinterCondition{"cover", "open", "closed", "printer: cover open"},
                                           PrinterCondition{"jam", "on", "off", "printer: paper jam"},
                                           PrinterCondition{"load-error", "on", "off", "printer: load error"}),
                         [](const auto& param) {
                           std::string name = param.param.name;
                           std::erase(name, '-');
                           return name;
                         });

}  // namespace
