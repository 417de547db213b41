// The whole road: the spooler service loads kelomon as the language monitor of the printer's
// driver, opens its port and runs documents through it, and `kelo sim --port 2` is the
// printer: it consents to each document's start and end, receives the job page by page and
// keeps what it printed; a job cancelled while a page waits for the printer stops there.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "job/page_record.h"
#include "monitor_test_support.h"

extern char** environ;

namespace {

using kelo::monitor::testing::WaitFor;

class SpoolerRoad : public kelo::testing::MachineTest {
 protected:
  void TearDown() override {
    for (pid_t pid : processes_) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    kelo::testing::MachineTest::TearDown();
  }

  pid_t Spawn(std::vector<std::string> args, const std::string& name) {
    std::string program = KELO_PROGRAM;
    std::vector<char*> argv = {program.data()};
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (root() + "/" + name + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (root() + "/" + name + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }

  // Runs a kelo command to its end; its exit code, its output in `out`.
  int Run(const std::vector<std::string>& args, std::string* out = nullptr) {
    const pid_t pid = Spawn(args, "run");
    int status = 0;
    if (pid < 0 || !WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; })) return -1;
    if (out) *out = kelo::testing::ReadHostFile(root() + "/run.out");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The driver with kelomon as its language monitor, and the queue "Shop Label" on USB002.
  void QueueAdd(bool keepPrinted) {
    std::ofstream(root() + "/keloprn.dll") << "render driver";
    std::ofstream(root() + "/model.dat") << "model data";
    ASSERT_EQ(Run({"driver", "add", "--name", "RZ-T300", "--driver-file", root() + "/keloprn.dll", "--config-file", KELO_SPOOL_TEST_CONFIG,
                   "--data-file", root() + "/model.dat", "--monitor", "RZT300 Mon", "--monitor-library", KELOMON_LIBRARY}),
              0);
    std::vector<std::string> args = {"printer", "add", "Shop Label", "--driver", "RZ-T300", "--port", "USB002"};
    if (keepPrinted) args.push_back("--keep-printed");
    ASSERT_EQ(Run(args), 0);
  }

  // `kelo sim` on USB002 with `options`, printing into root/printed; waits until it answers.
  void PrinterStart(std::vector<std::string> options = {}) {
    control_ = root() + "/sim.control";
    std::vector<std::string> args = {"sim", "--quiet", "--port", "2", "--out", root() + "/printed", "--control", control_};
    args.insert(args.end(), options.begin(), options.end());
    const pid_t printer = Spawn(args, "sim");
    ASSERT_GT(printer, 0);
    processes_.push_back(printer);
    ASSERT_TRUE(WaitFor([&] { return PrinterValue("documents") == "0"; }));
  }

  // One value of the printer's status, as `kelo sim ctl status` shows it; empty when it
  // does not answer.
  std::string PrinterValue(const std::string& name) {
    std::string status;
    if (Run({"sim", "ctl", "--control", control_, "status"}, &status) != 0) return std::string();
    std::istringstream lines(status);
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with(name + " ")) return line.substr(name.size() + 1);
    }
    return std::string();
  }

  void SpoolerStart() {
    const pid_t spooler = Spawn({"spooler"}, "spooler");
    ASSERT_GT(spooler, 0);
    processes_.push_back(spooler);
  }

  // Prints `pages` as the render driver does: a page, its header and its data each written whole.
  DWORD JobPrint(const std::vector<std::vector<BYTE>>& pages) {
    std::u16string name = u"Shop Label", document = u"Labels";
    HANDLE queue = nullptr;
    EXPECT_TRUE(OpenPrinterW(name.data(), &queue, nullptr));
    DOC_INFO_1W doc = {document.data(), nullptr, nullptr};
    const DWORD job = StartDocPrinterW(queue, 1, reinterpret_cast<LPBYTE>(&doc));
    EXPECT_NE(job, 0u);
    for (const auto& page : pages) {
      EXPECT_TRUE(StartPagePrinter(queue));
      DWORD written = 0;
      EXPECT_TRUE(WritePrinter(queue, const_cast<BYTE*>(page.data()), PAGE_HEADER_SIZE, &written));
      EXPECT_TRUE(WritePrinter(queue, const_cast<BYTE*>(page.data()) + PAGE_HEADER_SIZE, static_cast<DWORD>(page.size()) - PAGE_HEADER_SIZE,
                               &written));
      EXPECT_TRUE(EndPagePrinter(queue));
    }
    EXPECT_TRUE(EndDocPrinter(queue));
    ClosePrinter(queue);
    return job;
  }

  // The job's record as the spooler shows it; false when the job is gone.
  static bool JobRead(DWORD job, JOB_INFO_1W* info) {
    std::u16string name = u"Shop Label";
    HANDLE queue = nullptr;
    if (!OpenPrinterW(name.data(), &queue, nullptr)) return false;
    std::vector<BYTE> buffer(4096);
    DWORD needed = 0;
    const BOOL read = GetJobW(queue, job, 1, buffer.data(), static_cast<DWORD>(buffer.size()), &needed);
    ClosePrinter(queue);
    if (read) *info = *reinterpret_cast<JOB_INFO_1W*>(buffer.data());
    return read;
  }

  int MonitorLogCount(const std::string& text) const {
    const std::string log = MonitorLog();
    int count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
  }

  std::string MonitorLog() const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(HostPath("C:\\temp"), error)) {
      if (entry.path().filename().string().starts_with("kelomon_")) return kelo::testing::ReadHostFile(entry.path().string());
    }
    return "";
  }

  std::vector<pid_t> processes_;
  std::string control_;
};

// A page record of a width x height picture whose data differ from page to page.
std::vector<BYTE> PageRecord(LONG width, LONG height, BYTE seed) {
  PageHeader header;
  EXPECT_TRUE(PageHeaderInit(&header, width, height));
  std::vector<BYTE> record(PAGE_HEADER_SIZE + header.DataLength);
  PageHeaderEncode(&header, record.data());
  for (size_t i = PAGE_HEADER_SIZE; i < record.size(); ++i) record[i] = static_cast<BYTE>((i >> 3) * 31 + seed);
  return record;
}

TEST_F(SpoolerRoad, TheServiceStartsAndEndsADocumentThroughKelomonWithThePrinter) {
  ASSERT_NO_FATAL_FAILURE(QueueAdd(false));
  ASSERT_NO_FATAL_FAILURE(PrinterStart());
  ASSERT_NO_FATAL_FAILURE(SpoolerStart());
  const pid_t spooler = processes_.back();

  // A document without data: started and ended on the printer, no page in between.
  std::u16string name = u"Shop Label", document = u"Empty";
  HANDLE queue = nullptr;
  ASSERT_TRUE(OpenPrinterW(name.data(), &queue, nullptr));
  DOC_INFO_1W doc = {document.data(), nullptr, nullptr};
  const DWORD job = StartDocPrinterW(queue, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(job, 0u);
  ASSERT_TRUE(EndDocPrinter(queue));
  ClosePrinter(queue);

  EXPECT_TRUE(WaitFor([&] { return MonitorLog().find("-MyEndDocPort") != std::string::npos; })) << MonitorLog();
  EXPECT_EQ(PrinterValue("documents"), "1");
  const std::string log = MonitorLog();
  for (const char* text : {"]InitializePrinttMonitor2 Mon New:", "]MyOpenPortEx:USB002 pfnOpen Ret:1\n", "]MyStartDocPort\n",
                           "]MyStartDocPort pfnStart Ret:1\n", "]Start Doc:Shop Label Port:USB002\n", "Cmd:00000007 pLen:00000030",
                           "](sd)SetPrinter Ret:1 L:", "]MyEndDocPort\n", "]EndDocPort Ret:1 Err:", "]SetJob Ret:1 Err:",
                           "](ed)SetPrinter Ret:1 L:", "Cmd:00000008 pLen:00000030", "]-MyEndDocPort\n"}) {
    EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
  }

  kill(spooler, SIGTERM);
  int status = 0;
  EXPECT_TRUE(WaitFor([&] { return waitpid(spooler, &status, WNOHANG) == spooler; }));
  processes_.erase(processes_.end() - 1);
  EXPECT_NE(MonitorLog().find("]MyShutdown\n"), std::string::npos) << MonitorLog();
}

TEST_F(SpoolerRoad, AJobReachesThePrinterPageByPageExactlyAsTheStreamHoldsIt) {
  ASSERT_NO_FATAL_FAILURE(QueueAdd(true));
  ASSERT_NO_FATAL_FAILURE(PrinterStart({"--speed", "60000"}));
  ASSERT_NO_FATAL_FAILURE(SpoolerStart());
  // The large label of the stream format (more than one 4 MiB write), the smallest page,
  // and two in between; the service hands them to the monitor in chunks of all sizes.
  const std::vector<std::vector<BYTE>> pages = {PageRecord(1200, 1800, 1), PageRecord(4, 4, 2), PageRecord(640, 480, 3),
                                                PageRecord(300, 200, 4)};
  const DWORD job = JobPrint(pages);

  JOB_INFO_1W info{};
  ASSERT_TRUE(WaitFor([&] { return JobRead(job, &info) && (info.Status & JOB_STATUS_PRINTED); })) << MonitorLog();
  EXPECT_EQ(info.TotalPages, 4u);
  EXPECT_EQ(info.PagesPrinted, 4u);
  ASSERT_TRUE(WaitFor([&] { return PrinterValue("pages_written") == "4"; }));
  for (size_t i = 0; i < pages.size(); ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "/printed/page-%04zu.bin", i + 1);
    const std::string printed = kelo::testing::ReadHostFile(root() + name);
    EXPECT_TRUE(printed == std::string(pages[i].begin(), pages[i].end())) << "page " << i + 1 << ": " << printed.size() << " bytes";
  }
  EXPECT_EQ(MonitorLogCount("]One Page Received Size:"), 4) << MonitorLog();
  EXPECT_NE(MonitorLog().find("]Total:4 Printed:4 Status:"), std::string::npos) << MonitorLog();
}

TEST_F(SpoolerRoad, AJobCancelledWhileAPageWaitsForThePrinterStopsThere) {
  ASSERT_NO_FATAL_FAILURE(QueueAdd(false));
  // Printing stands still, and the printer's memory holds four pages of 100 x 100 pixels
  // (30080 bytes each) but not five.
  ASSERT_NO_FATAL_FAILURE(PrinterStart({"--manual-clock", "--memory", "131072"}));
  ASSERT_NO_FATAL_FAILURE(SpoolerStart());
  std::vector<std::vector<BYTE>> pages;
  for (BYTE page = 1; page <= 8; ++page) pages.push_back(PageRecord(100, 100, page));
  const DWORD job = JobPrint(pages);

  ASSERT_TRUE(WaitFor([&] { return MonitorLogCount("]!!!!!! Memory Error:") >= 2; })) << MonitorLog();
  EXPECT_EQ(PrinterValue("pages_received"), "4");
  JOB_INFO_1W info{};
  ASSERT_TRUE(JobRead(job, &info));
  EXPECT_EQ(info.PagesPrinted, 4u);

  ASSERT_EQ(Run({"job", "cancel", std::to_string(job)}), 0);
  EXPECT_TRUE(WaitFor([&] { return MonitorLog().find("]User Want to delete Page\n") != std::string::npos; })) << MonitorLog();
  EXPECT_TRUE(WaitFor([&] { return MonitorLog().find("]-MyEndDocPort\n") != std::string::npos; })) << MonitorLog();
  EXPECT_TRUE(WaitFor([&] { return !JobRead(job, &info); })) << "the cancelled job is removed";

  // The printer prints what it had, and nothing more arrives.
  ASSERT_EQ(Run({"sim", "ctl", "--control", control_, "clock", "advance", "60000"}), 0);
  EXPECT_TRUE(WaitFor([&] { return PrinterValue("pages_printed") == "4"; }));
  EXPECT_EQ(PrinterValue("pages_received"), "4");
  EXPECT_EQ(MonitorLog().find("]SetJob Ret:"), std::string::npos) << "a cancelled job is not reported out";
}

}  // namespace
