// The status server under load: while the spooler service sends a job of several pages
// through kelomon to the printer, eight threads call GetPrinterStatus and CheckStatus through
// keloremon over and over. Every call gets a well-formed answer, every page reaches the
// printer byte for byte, and the service stops cleanly afterwards.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kelo_process.h"
#include "keloremon.h"
#include "peer_test_server.h"
#include "print_job.h"
#include "monitor/tests/monitor_test_support.h"
#include "monitor/tests/page_records.h"

namespace kelo::maintclient::testing {
namespace {

using kelo::monitor::testing::PageRecord;
using kelo::testing::KeloResult;
using kelo::testing::KeloRun;
using kelo::testing::KeloSpawn;
using kelo::testing::KeloStop;

using kelo::testing::WaitForCondition;

constexpr int kClients = 8;
constexpr int kCallsPerClient = 25;
constexpr std::uint32_t kMemoryBytes = 64u << 20;
constexpr char16_t kQueue[] = u"Shop Label";

struct Call {
  BOOL answered = FALSE;
  StatusReply reply{};
};

// What a printer without faults can report: its state, no paper fault, at most the pages and
// memory it has, one ink level for its three colours.
::testing::AssertionResult RecordIsSound(const PrinterStatusRecord& r) {
  const bool state = r.PrintStatus == PRINT_STATUS_BUSY || r.PrintStatus == PRINT_STATUS_IDLE || r.PrintStatus == PRINT_STATUS_CHECKING;
  if (state && r.PaperStatus == 0 && r.QueueCount <= 64 && r.Reserved == 0 && r.InkRemaining <= 100 && r.MagentaLevel == r.InkRemaining &&
      r.YellowLevel == r.InkRemaining && r.FreeMemory <= kMemoryBytes) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "print " << r.PrintStatus << " queue " << r.QueueCount << " paper " << r.PaperStatus
                                       << " reserved " << r.Reserved << " ink " << r.InkRemaining << "/" << r.MagentaLevel << "/"
                                       << r.YellowLevel << " free " << r.FreeMemory;
}

class StatusLoad : public kelo::monitor::testing::PrinterMachineTest {
 protected:
  void SetUp() override {
    PrinterMachineTest::SetUp();
    LoopbackNamespaceEnter();
  }

  void TearDown() override {
    if (module_) FreeLibrary(module_);
    if (spooler_ > 0) KeloStop(spooler_);
    PrinterMachineTest::TearDown();
  }

  KeloResult Run(const std::vector<std::string>& args) { return KeloRun(KELO_PROGRAM, args, root()); }

  // The driver with kelomon, a queue on USB002 that keeps printed jobs, and keloremon loaded.
  void MachineSetUp() {
    std::ofstream(root() + "/keloprn.dll") << "render driver";
    std::ofstream(root() + "/model.dat") << "model data";
    ASSERT_EQ(Run({"driver", "add", "--name", "RZ-T300", "--driver-file", root() + "/keloprn.dll", "--config-file", KELO_SPOOL_TEST_CONFIG,
                   "--data-file", root() + "/model.dat", "--monitor", "RZT300 Mon", "--monitor-library", KELOMON_LIBRARY})
                  .exitCode,
              0);
    ASSERT_EQ(Run({"printer", "add", "Shop Label", "--driver", "RZ-T300", "--port", "USB002", "--keep-printed"}).exitCode, 0);
    std::string path = "Z:" + std::string(KELOREMON_LIBRARY);
    std::replace(path.begin(), path.end(), '/', '\\');
    module_ = LoadLibraryA(path.c_str());
    ASSERT_TRUE(module_) << GetLastError();
    getPrinterStatus_ = reinterpret_cast<PFN_GetPrinterStatus>(reinterpret_cast<void (*)()>(GetProcAddress(module_, "GetPrinterStatus")));
    checkStatus_ = reinterpret_cast<PFN_CheckStatus>(reinterpret_cast<void (*)()>(GetProcAddress(module_, "CheckStatus")));
    ASSERT_TRUE(getPrinterStatus_ && checkStatus_);
  }

  // One call on a queue handle of its own, as every status page holds one.
  Call StatusCall(bool check) const {
    Call call;
    std::u16string name = kQueue;
    HANDLE queue = nullptr;
    if (!OpenPrinterW(name.data(), &queue, nullptr)) return call;
    call.answered = check ? checkStatus_(queue, &call.reply) : getPrinterStatus_(queue, &call.reply);
    ClosePrinter(queue);
    return call;
  }

  std::string MonitorLog() const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(HostPath("C:\\temp"), error)) {
      if (entry.path().filename().string().starts_with("kelomon_")) return kelo::testing::ReadHostFile(entry.path().string());
    }
    return "";
  }

  HMODULE module_ = nullptr;
  PFN_GetPrinterStatus getPrinterStatus_ = nullptr;
  PFN_CheckStatus checkStatus_ = nullptr;
  pid_t spooler_ = -1;
};

TEST_F(StatusLoad, ManyClientsWhileAJobPrintsAllGetAnswersAndNoPageIsLost) {
  ASSERT_NO_FATAL_FAILURE(MachineSetUp());
  // A fast printer whose status checks are short, so that the clients' checks hold the pages
  // back only briefly and the page transfers meet the clients' exchanges.
  kelo::sim::PrinterConfig config;
  config.pagesPerMinute = 60000;
  config.memoryBytes = kMemoryBytes;
  config.statusCheckTime = std::chrono::milliseconds(5);
  kelo::sim::VirtualPrinter* printer = PrinterPlug(2, "SIM002", kelo::monitor::testing::kMakerDescription, config);
  ASSERT_TRUE(printer);
  spooler_ = KeloSpawn(KELO_PROGRAM, {"spooler"}, root() + "/spooler.out", root() + "/spooler.err");
  ASSERT_GT(spooler_, 0);
  ASSERT_TRUE(WaitForCondition([&] {
    const Call call = StatusCall(false);
    return call.answered && call.reply.ComStatus == PRN_CMD_SUCCESS;
  }));

  // Two pages larger than one 4 MiB write, and smaller ones between them.
  const std::vector<std::vector<BYTE>> pages = {PageRecord(1200, 1800, 1), PageRecord(4, 4, 2),     PageRecord(640, 480, 3),
                                                PageRecord(1200, 1800, 4), PageRecord(300, 200, 5), PageRecord(100, 100, 6)};
  const DWORD job = kelo::testing::JobSpool(kQueue, pages);
  ASSERT_NE(job, 0u);

  std::vector<std::vector<Call>> calls(kClients);
  std::vector<std::thread> clients;
  for (int client = 0; client < kClients; ++client) {
    clients.emplace_back([&, client] {
      for (int i = 0; i < kCallsPerClient; ++i) calls[client].push_back(StatusCall((client + i) % 2 == 1));
    });
  }
  for (auto& client : clients) client.join();

  int answeredByThePrinter = 0;
  for (int client = 0; client < kClients; ++client) {
    for (int i = 0; i < kCallsPerClient; ++i) {
      const Call& call = calls[client][i];
      SCOPED_TRACE("client " + std::to_string(client) + " call " + std::to_string(i));
      ASSERT_TRUE(call.answered);
      // The printer answered, or the exchange timed out at the device.
      if (call.reply.ComStatus == PRN_CMD_SUCCESS) {
        ++answeredByThePrinter;
        EXPECT_TRUE(RecordIsSound(call.reply.Status));
      } else {
        EXPECT_TRUE(call.reply.ComStatus == PRN_CMD_WRITE_FAILED || call.reply.ComStatus == PRN_CMD_READ_FAILED) << call.reply.ComStatus;
      }
    }
  }
  EXPECT_GT(answeredByThePrinter, 0);

  std::optional<kelo::testing::JobView> view;
  ASSERT_TRUE(WaitForCondition([&] { return (view = kelo::testing::JobRead(kQueue, job)) && (view->status & JOB_STATUS_PRINTED); }))
      << MonitorLog();
  EXPECT_EQ(view->pagesPrinted, pages.size());
  ASSERT_TRUE(WaitForCondition([&] { return printer->output().PagesWritten() >= pages.size(); }));
  EXPECT_EQ(printer->output().PagesWritten(), pages.size());
  EXPECT_EQ(printer->printer().Snapshot().pagesReceived, pages.size());
  for (size_t i = 0; i < pages.size(); ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "/SIM002.out/page-%04zu.bin", i + 1);
    const std::string printed = kelo::testing::ReadHostFile(root() + name);
    EXPECT_TRUE(printed == std::string(pages[i].begin(), pages[i].end())) << "page " << i + 1 << ": " << printed.size() << " bytes";
  }

  // The service stops cleanly, shutting the monitor down, and nobody answers any more.
  const pid_t spooler = spooler_;
  spooler_ = -1;
  EXPECT_EQ(KeloStop(spooler), 0);
  EXPECT_NE(MonitorLog().find("]MyShutdown\n"), std::string::npos) << MonitorLog();
  EXPECT_FALSE(StatusCall(false).answered);
}

}  // namespace
}  // namespace kelo::maintclient::testing
