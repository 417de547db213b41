// The whole road of a maintenance command: `kelo status` and `kelo clean` load keloremon,
// which reaches the status server of kelomon inside the spooler service (`kelo spooler`),
// which relays the commands to `kelo sim` on the printer's USB port.
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "kelo_process.h"
#include "maintenance_test_support.h"

namespace kelo::maintclient::testing {
namespace {

using kelo::testing::KeloResult;
using kelo::testing::KeloRun;
using kelo::testing::KeloSpawn;
using kelo::testing::KeloStop;

// Waits, polling, for a condition that must come true; false when it did not within 20 s.
bool WaitFor(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

class MaintenanceRoad : public StatusPortTest {
 protected:
  void TearDown() override {
    for (auto pid = processes_.rbegin(); pid != processes_.rend(); ++pid) KeloStop(*pid);
    StatusPortTest::TearDown();
  }

  KeloResult Run(const std::vector<std::string>& args) { return KeloRun(KELO_PROGRAM, args, root()); }

  pid_t Start(const std::vector<std::string>& args, const std::string& name) {
    const pid_t pid = KeloSpawn(KELO_PROGRAM, args, root() + "/" + name + ".out", root() + "/" + name + ".err");
    if (pid > 0) processes_.push_back(pid);
    return pid;
  }

  // A line "NAME VALUE" of the virtual printer's state; "" when it cannot be asked.
  std::string PrinterValue(const std::string& name) {
    const KeloResult status = Run({"sim", "ctl", "--control", control_, "status"});
    std::istringstream lines(status.out);
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with(name + " ")) return line.substr(name.size() + 1);
    }
    return "";
  }

  std::string control_;
  std::vector<pid_t> processes_;
};

TEST_F(MaintenanceRoad, StatusAndCleanReachThePrinterAndTheCleaningUsesInk) {
  std::ofstream(root() + "/keloprn.dll") << "render driver";
  std::ofstream(root() + "/model.dat") << "model data";
  ASSERT_EQ(Run({"driver", "add", "--name", "RZ-T300", "--driver-file", root() + "/keloprn.dll", "--config-file", KELO_SPOOL_TEST_CONFIG,
                 "--data-file", root() + "/model.dat", "--monitor", "RZT300 Mon", "--monitor-library", KELOMON_LIBRARY})
                .exitCode,
            0);
  ASSERT_EQ(Run({"printer", "add", "Shop Label", "--driver", "RZ-T300", "--port", "USB002"}).exitCode, 0);

  // The printer's time moves only when the test says, so the cleaning ends when it is told.
  control_ = root() + "/sim.control";
  ASSERT_GT(
      Start({"sim", "--quiet", "--port", "2", "--out", root() + "/printed", "--control", control_, "--manual-clock", "--ink", "50"}, "sim"),
      0);
  ASSERT_TRUE(WaitFor([&] { return PrinterValue("ink_remaining") == "50"; }));
  ASSERT_GT(Start({"spooler"}, "spooler"), 0);
  // The service initialises the monitor, and with it the status server, when it starts: the
  // printer answers before it ever saw a job.
  const std::string idle = "Printer Status: Idle\nQueue: 0\nPaper: No Error\nInk Remaining: 50 %\nFree Memory: 64 Mb\n";
  KeloResult status;
  EXPECT_TRUE(WaitFor([&] { return (status = Run({"status"})).exitCode == 0; })) << status.out << status.err;
  EXPECT_EQ(status.out, idle);
  EXPECT_EQ(PrinterValue("documents"), "0");

  const KeloResult clean = Run({"clean"});
  EXPECT_EQ(clean.exitCode, 0) << clean.err;
  EXPECT_EQ(clean.out, "Printer Status: Busy\nQueue: 0\nPaper: No Error\nInk Remaining: 50 %\nFree Memory: 64 Mb\n");

  // One cleaning takes the printer 8 s and 1 % of the cartridge.
  ASSERT_EQ(Run({"sim", "ctl", "--control", control_, "clock", "advance", "8000"}).exitCode, 0);
  EXPECT_TRUE(WaitFor([&] { return (status = Run({"status"})).out.find("Ink Remaining: 49 %\n") != std::string::npos; }))
      << status.out << status.err;
  EXPECT_EQ(status.exitCode, 0);
  EXPECT_TRUE(status.out.starts_with("Printer Status: Idle\n")) << status.out;

  // Without the service nobody answers.
  KeloStop(processes_.back());
  processes_.pop_back();
  status = Run({"status"});
  EXPECT_EQ(status.exitCode, 1);
  EXPECT_EQ(status.out, "The printer status is unknown\n");
}

}  // namespace
}  // namespace kelo::maintclient::testing
