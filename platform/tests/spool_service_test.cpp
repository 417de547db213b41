// The spooler service with a language monitor: a job's way through pfnStartDocPort,
// pfnWritePort and pfnEndDocPort, what the monitor sets in the job, cancels and restarts,
// a port that fails, and a service that is stopped or killed in the middle of a job.
#include <csignal>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "spool/spool_fixture.h"

namespace {

using kelo::testing::HelperProcess;
using kelo::testing::HelperRun;
using kelo::testing::JobGet;
using kelo::testing::JobInfo;
using kelo::testing::JobSubmit;
using kelo::testing::ReadHostFile;
using kelo::testing::SpoolPrinterTest;
using kelo::testing::WaitForCondition;

std::string TestData(size_t size, uint32_t seed) {
  std::string data(size, '\0');
  for (auto& byte : data) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<char>(seed >> 24);
  }
  return data;
}

// Runs the spooler service as a helper process and reads back what the test monitor wrote to the
// host's files for each job: its bytes, its chunk sizes and its log lines.
class ServiceTest : public SpoolPrinterTest {
 protected:
  // Printed jobs are kept, so that the test can read what the monitor made of them.
  DWORD PrinterAttributes() const override { return PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS; }
  // The service's helper process is released before the base fixture's own teardown runs.
  void TearDown() override {
    service_.reset();
    SpoolPrinterTest::TearDown();
  }

  // With `watch`, the service's debugger output is collected (HelperProcess::Output).
  void ServiceStart(bool watch = false) {
    // KELO_DEBUG is set only while the helper is created and is unset right after, so later
    // helpers such as HelperRun do not inherit it.
    if (watch) setenv("KELO_DEBUG", "1", 1);
    // With `watch`, the service's stderr descriptor is handed over for collection; -1 asks for
    // none.
    service_ = std::make_unique<HelperProcess>(std::vector<std::string>{"service"}, watch ? STDERR_FILENO : -1);
    unsetenv("KELO_DEBUG");
  }

  std::string Output(DWORD job) const { return ReadHostFile(HostPath("C:\\testmon\\job-" + std::to_string(job) + ".bin")); }

  // Sizes are whitespace-separated numbers in the job's .chunks file. Reading stops at the first
  // token that is not a number.
  std::vector<size_t> Chunks(DWORD job) const {
    std::istringstream text(ReadHostFile(HostPath("C:\\testmon\\job-" + std::to_string(job) + ".chunks")));
    std::vector<size_t> sizes;
    for (size_t size; text >> size;) sizes.push_back(size);
    return sizes;
  }

  DWORD Status(DWORD job) const {
    auto info = JobGet(printer_, job);
    return info ? JobInfo(*info).Status : 0xFFFFFFFF;
  }

  // Empty when the job is gone or has no status text.
  std::u16string StatusText(DWORD job) const {
    auto info = JobGet(printer_, job);
    return info && JobInfo(*info).pStatus ? JobInfo(*info).pStatus : u"";
  }

  bool Printed(DWORD job) const { return Status(job) == static_cast<DWORD>(JOB_STATUS_PRINTED); }

  // Counts log lines that equal `line` exactly, not lines that merely contain it.
  size_t Count(const std::string& line) const {
    const auto lines = MonitorLog();
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
  }

  // For example, Line("start", 5) gives "start 5", the form the monitor's log lines take.
  static std::string Line(const char* event, DWORD job) { return std::string(event) + " " + std::to_string(job); }

  std::unique_ptr<HelperProcess> service_;
};

TEST_F(ServiceTest, AJobReachesTheMonitorWholeInChunksOfVaryingSize) {
  ServiceStart();
  // 300 * 1024 + 17 = 307217 bytes, which ends in an uneven tail.
  const std::string data = TestData(300 * 1024 + 17, 7);
  // The 3 is the page count that TotalPages and PagesPrinted must read back below.
  const DWORD job = JobSubmit(printer_, data, 3);
  ASSERT_NE(job, 0u);
  ASSERT_TRUE(WaitForCondition([&] { return Printed(job); })) << Status(job);

  EXPECT_EQ(Output(job), data);
  const auto chunks = Chunks(job);
  const std::set<size_t> sizes(chunks.begin(), chunks.end());
  // At least three distinct sizes, so the writes were not cut to one fixed length.
  EXPECT_GE(sizes.size(), 3u);
  EXPECT_TRUE(std::any_of(chunks.begin(), chunks.end(), [](size_t size) { return size < 128; }));  // shorter than a page header

  // What the monitor set in the job at its end, and in the printer.
  const auto info = JobGet(printer_, job);
  ASSERT_TRUE(info);
  EXPECT_EQ(JobInfo(*info).TotalPages, 3u);
  EXPECT_EQ(JobInfo(*info).PagesPrinted, 3u);
  EXPECT_EQ(std::u16string(JobInfo(*info).pStatus), u"Printed by testmon");
  DWORD needed = 0;
  // The first call only learns the buffer size needed for level 2.
  GetPrinterW(printer_, 2, nullptr, 0, &needed);
  std::vector<BYTE> printer(needed);
  ASSERT_TRUE(GetPrinterW(printer_, 2, printer.data(), needed, &needed));
  EXPECT_EQ(reinterpret_cast<const PRINTER_INFO_2W*>(printer.data())->Status, static_cast<DWORD>(PRINTER_STATUS_WAITING));

  // How the service hosted the monitor.
  EXPECT_TRUE(MonitorLogged("image C:\\Windows\\System32\\spoolsv.exe"));
  EXPECT_TRUE(MonitorLogged("init 48 1 reg OK"));
  EXPECT_TRUE(MonitorLogged("open USB001 Label Printer 1"));
  char end[32];
  // The end line holds the job id and its status as eight hex digits. Here the status is
  // JOB_STATUS_PRINTING alone, as the job stood when pfnEndDocPort was called.
  std::snprintf(end, sizeof end, "end %u %08x", static_cast<unsigned>(job), static_cast<unsigned>(JOB_STATUS_PRINTING));
  EXPECT_TRUE(MonitorLogged(end));
}

TEST_F(ServiceTest, JobsOfAPrinterRunInTheOrderTheyCame) {
  std::vector<DWORD> jobs;
  // All three jobs are queued before the service exists, so their order comes only from the queue.
  for (uint32_t i = 0; i < 3; ++i) jobs.push_back(JobSubmit(printer_, TestData(70000, i)));
  ServiceStart();  // all three wait for it
  ASSERT_TRUE(WaitForCondition([&] { return Printed(jobs[0]) && Printed(jobs[1]) && Printed(jobs[2]); }));
  std::vector<std::string> starts;
  for (const auto& line : MonitorLog()) {
    if (line.starts_with("start ")) starts.push_back(line);
  }
  // Only the "start" lines are compared, and they must name the jobs in the order they were
  // submitted.
  EXPECT_EQ(starts, (std::vector<std::string>{Line("start", jobs[0]), Line("start", jobs[1]), Line("start", jobs[2])}));
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(Output(jobs[i]), TestData(70000, i));
}

TEST_F(ServiceTest, ACancelledJobCarriesTheDeletingBitTheMonitorWatches) {
  // "hold" keeps the monitor from finishing, so the job is still in the port when it is cancelled.
  MonitorFlag("hold", true);
  ServiceStart();
  const DWORD job = JobSubmit(printer_, TestData(5000, 1));
  ASSERT_TRUE(WaitForCondition([&] { return MonitorLogged(Line("start", job)); }));
  ASSERT_EQ(HelperRun({"cancel", "Label Printer", std::to_string(job)}), 0);
  ASSERT_TRUE(WaitForCondition([&] { return MonitorLogged(Line("deleting", job)); }));
  EXPECT_TRUE(WaitForCondition([&] { return !JobGet(printer_, job); }));
  // 0x14 is JOB_STATUS_PRINTING (0x10) plus JOB_STATUS_DELETING (0x04).
  EXPECT_TRUE(WaitForCondition([&] { return MonitorLogged("end " + std::to_string(job) + " 00000014"); }));  // printing, deleting

  // A new job printing after the hold is lifted shows the cancel did not leave the queue stuck.
  MonitorFlag("hold", false);
  const DWORD next = JobSubmit(printer_, "next");
  EXPECT_TRUE(WaitForCondition([&] { return Printed(next); }));
}

TEST_F(ServiceTest, ARestartRequestRunsTheJobAgainFromItsStart) {
  MonitorFlag("restart-once", true);
  ServiceStart();
  const std::string data = TestData(100000, 3);
  const DWORD job = JobSubmit(printer_, data);
  ASSERT_TRUE(WaitForCondition([&] { return Printed(job); })) << Status(job);
  // One restart means two starts. The output still equals the data, so it is not the two runs
  // joined together.
  EXPECT_EQ(Count(Line("restart", job)), 1u);
  EXPECT_EQ(Count(Line("start", job)), 2u);
  EXPECT_EQ(Output(job), data);
}

TEST_F(ServiceTest, RestartsAreBoundedAndAGivenUpJobStaysVisible) {
  MonitorFlag("always-restart", true);
  ServiceStart();
  const DWORD held = JobSubmit(printer_, "never gets through");
  ASSERT_TRUE(WaitForCondition([&] { return StatusText(held) == u"error: the job was restarted \u2014 held after 3 retries"; }))
      << Status(held);
  EXPECT_TRUE(Status(held) & JOB_STATUS_ERROR);
  // Four starts fit the text's "3 retries": the first run plus three restarts.
  EXPECT_EQ(Count(Line("start", held)), 4u);  // the first run and three restarts

  // The queue goes on past it, and a restart request gives it another chance.
  MonitorFlag("always-restart", false);
  const DWORD next = JobSubmit(printer_, "after it");
  ASSERT_TRUE(WaitForCondition([&] { return Printed(next); }));
  // The job that was given up is still not printed after the next job went past it. Only the
  // JOB_CONTROL_RESTART below gets it printed.
  EXPECT_EQ(Status(held) & JOB_STATUS_PRINTED, 0u);
  ASSERT_TRUE(SetJobW(printer_, held, 0, nullptr, JOB_CONTROL_RESTART));
  EXPECT_TRUE(WaitForCondition([&] { return Printed(held); }));
  EXPECT_EQ(Output(held), "never gets through");
}

TEST_F(ServiceTest, APrinterThatChecksPaperHoldsAJobItsDriverRefusesUntilResumed) {
  InstallInterfaceDriver();
  HANDLE checked = PrinterAdd(u"Checked Printer", u"USB002", PRINTER_ATTRIBUTE_ENABLE_DEVQ | PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS,
                              kelo::testing::kInterfaceTestDriver);
  ASSERT_NE(checked, nullptr) << GetLastError();
  // The printer reports media 2 as loaded, while the job below asks for 4, so the driver refuses
  // it.
  DWORD loaded = 2;
  WCHAR loadedName[] = u"LoadedMedia";
  ASSERT_EQ(SetPrinterDataW(checked, loadedName, REG_DWORD, reinterpret_cast<LPBYTE>(&loaded), sizeof loaded),
            static_cast<DWORD>(ERROR_SUCCESS));
  // The job's record asks for media 4 (the test interface driver's record: DEVMODEW, 8 bytes).
  struct {
    DEVMODEW dm;
    DWORD privatePart[2];
  } record{};
  record.dm.dmSize = sizeof(DEVMODEW);
  record.dm.dmDriverExtra = sizeof record.privatePart;
  record.dm.dmMediaType = 4;
  std::u16string name = u"Checked Printer";
  // The record reaches the job as the open handle's default DEVMODE.
  PRINTER_DEFAULTSW defaults = {nullptr, &record.dm, PRINTER_ACCESS_USE};
  HANDLE handle = nullptr;
  ASSERT_TRUE(OpenPrinterW(name.data(), &handle, &defaults));
  ServiceStart();
  const DWORD job = JobSubmit(handle, "on media 4");
  // Reads through `checked` and yields {0xFFFFFFFF, empty} for a job that is gone.
  auto statusOf = [&](DWORD id) {
    auto info = JobGet(checked, id);
    return info ? std::make_pair(JobInfo(*info).Status, std::u16string(JobInfo(*info).pStatus ? JobInfo(*info).pStatus : u""))
                : std::make_pair(DWORD{0xFFFFFFFF}, std::u16string());
  };
  ASSERT_TRUE(WaitForCondition([&] { return statusOf(job).second == u"Media 4 is not loaded"; })) << statusOf(job).first;
  EXPECT_TRUE(statusOf(job).first & JOB_STATUS_BLOCKED_DEVQ);
  EXPECT_TRUE(statusOf(job).first & JOB_STATUS_ERROR);
  EXPECT_FALSE(MonitorLogged(Line("start", job))) << "a refused job never reaches the port";

  // A job that fits goes on past it; once the paper is changed, the held one prints when resumed.
  record.dm.dmMediaType = 2;
  HANDLE fitting = nullptr;
  ASSERT_TRUE(OpenPrinterW(name.data(), &fitting, &defaults));
  const DWORD fits = JobSubmit(fitting, "on media 2");
  ClosePrinter(fitting);
  // The fitting job prints while the refused one stays blocked, so a blocked job does not stop the
  // queue.
  ASSERT_TRUE(WaitForCondition([&] { return statusOf(fits).first == static_cast<DWORD>(JOB_STATUS_PRINTED); })) << statusOf(fits).first;
  EXPECT_TRUE(statusOf(job).first & JOB_STATUS_BLOCKED_DEVQ);
  // Loading media 4 alone is not enough: the job prints only after the JOB_CONTROL_RESUME that
  // follows.
  loaded = 4;
  ASSERT_EQ(SetPrinterDataW(checked, loadedName, REG_DWORD, reinterpret_cast<LPBYTE>(&loaded), sizeof loaded),
            static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_TRUE(SetJobW(checked, job, 0, nullptr, JOB_CONTROL_RESUME));
  EXPECT_TRUE(WaitForCondition([&] { return statusOf(job).first == static_cast<DWORD>(JOB_STATUS_PRINTED); })) << statusOf(job).first;
  EXPECT_EQ(Output(job), "on media 4");
  ClosePrinter(handle);
  ClosePrinter(checked);
}

TEST_F(ServiceTest, AFailingStartDocPortLeavesTheJobRetryingInSight) {
  MonitorFlag("fail-start", true);
  ServiceStart();
  const std::string data = TestData(20000, 4);
  const DWORD job = JobSubmit(printer_, data);
  // While pfnStartDocPort fails, the job keeps JOB_STATUS_PRINTING next to the error bit, and its
  // text carries the port name and error 21.
  ASSERT_TRUE(WaitForCondition([&] { return (Status(job) & JOB_STATUS_ERROR) != 0; }));
  EXPECT_EQ(StatusText(job), u"The port USB001 did not start the document (error 21)");
  EXPECT_TRUE(Status(job) & JOB_STATUS_PRINTING);
  MonitorFlag("fail-start", false);
  ASSERT_TRUE(WaitForCondition([&] { return Printed(job); }));
  EXPECT_EQ(Output(job), data);
}

TEST_F(ServiceTest, AJobSurvivesAKilledServiceAndRunsAgainFromItsStart) {
  MonitorFlag("hold", true);
  ServiceStart();
  const std::string data = TestData(150000, 5);
  const DWORD job = JobSubmit(printer_, data);
  ASSERT_TRUE(WaitForCondition([&] { return MonitorLogged(Line("start", job)); }));
  service_->Send(SIGKILL);
  // SIGKILL is 9, so the expected value is 137.
  EXPECT_EQ(service_->Finish(), 128 + SIGKILL);
  // The killed service left the printing bit on the job.
  EXPECT_TRUE(Status(job) & JOB_STATUS_PRINTING);  // as the dead service left it

  MonitorFlag("hold", false);
  ServiceStart();
  ASSERT_TRUE(WaitForCondition([&] { return Printed(job); })) << Status(job);
  // The second service ran the job again from its first byte, so the job has two starts and its
  // whole data.
  EXPECT_EQ(Count(Line("start", job)), 2u);
  EXPECT_EQ(Output(job), data);
}

TEST_F(ServiceTest, SigtermStopsTheServiceCleanlyAndKeepsTheJobForLater) {
  MonitorFlag("hold", true);
  // Output is watched so the wait below can see "spooler: stopping".
  ServiceStart(true);
  const std::string data = TestData(150000, 6);
  // No page marks: the test monitor reports every page printed at any document's end, so a
  // job with marks would rightly go on after them; without, it goes again from its start.
  const DWORD job = JobSubmit(printer_, data, 0);
  ASSERT_TRUE(WaitForCondition([&] { return MonitorLogged(Line("start", job)); }));
  service_->Send(SIGTERM);
  // The hold is released only once the service has started stopping, so the write in progress can
  // end.
  ASSERT_TRUE(WaitForCondition([&] { return service_->Output().find("spooler: stopping") != std::string::npos; }));
  MonitorFlag("hold", false);  // the write in progress finishes; the next one does not come
  EXPECT_EQ(service_->Finish(), 0);
  EXPECT_TRUE(MonitorLogged("close USB001"));
  const auto log = MonitorLog();
  ASSERT_FALSE(log.empty());
  // The monitor's shutdown is the last thing logged, after the port was closed.
  EXPECT_EQ(log.back(), "shutdown");
  EXPECT_EQ(Status(job), 0u);  // queued again

  ServiceStart();
  ASSERT_TRUE(WaitForCondition([&] { return Printed(job); }));
  EXPECT_EQ(Output(job), data);
}

TEST_F(ServiceTest, EveryInstalledMonitorIsUpBeforeAnyJobAndOneInstalledLaterWhenItIsAdded) {
  const std::string init = "init 48 1 reg OK";
  ServiceStart();
  // One init line once the service is up, with no job yet.
  ASSERT_TRUE(WaitForCondition([&] { return Count(init) == 1; }));
  EXPECT_FALSE(MonitorLogged("open USB001 Label Printer 1")) << "no job, so no port yet";

  // A second copy of the monitor is a module of its own: it logs its own initialisation.
  std::filesystem::copy_file(KELO_SPOOL_TEST_MONITOR, HostPath("C:\\Windows\\System32\\testmon2.so"));
  std::u16string name = u"Test Mon 2", environment = u"Windows x64", library = u"testmon2.dll";
  MONITOR_INFO_2W monitor = {name.data(), environment.data(), library.data()};
  ASSERT_TRUE(AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&monitor))) << GetLastError();
  // Adding the monitor brings a second init line while the service runs, without a restart.
  ASSERT_TRUE(WaitForCondition([&] { return Count(init) == 2; }));

  // Jobs use the monitor already loaded, and the stop shuts both down once.
  const DWORD job = JobSubmit(printer_, "proof of life");
  ASSERT_TRUE(WaitForCondition([&] { return Printed(job); }));
  // Still two, so printing a job does not load a monitor again.
  EXPECT_EQ(Count(init), 2u);
  service_->Send(SIGTERM);
  EXPECT_EQ(service_->Finish(), 0);
  // Two shutdown lines, one for each monitor module.
  EXPECT_EQ(Count("shutdown"), 2u);
}

TEST_F(ServiceTest, OneServicePerMachine) {
  ServiceStart();
  const DWORD job = JobSubmit(printer_, "proof of life");
  ASSERT_TRUE(WaitForCondition([&] { return Printed(job); }));
  // A second service on the same machine ends with exit code 3 while the first is running.
  EXPECT_EQ(HelperRun({"service"}), 3);
}

}  // namespace
