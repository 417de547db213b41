// End to end, a maintenance command: `kelo status` and `kelo clean` load keloremon,
// which reaches the status server of kelomon inside the spooler service (`kelo spooler`),
// which relays the commands to `kelo sim` on the printer's USB port.
#include <chrono>
#include <filesystem>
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

using kelo::testing::WaitForCondition;

class MaintenanceEndToEnd : public StatusPortTest {
 protected:
  void TearDown() override {
    for (auto pid = processes_.rbegin(); pid != processes_.rend(); ++pid) KeloStop(*pid);
    StatusPortTest::TearDown();
  }

  // Runs kelo on the test's machine, or on the machine `machine` (a root).
  KeloResult Run(const std::vector<std::string>& args, const std::string& machine = "") {
    return KeloRun(KELO_PROGRAM, args, machine.empty() ? root() : machine, machine);
  }

  pid_t Start(const std::vector<std::string>& args, const std::string& name, const std::string& machine = "") {
    const std::string folder = machine.empty() ? root() : machine;
    const pid_t pid = KeloSpawn(KELO_PROGRAM, args, folder + "/" + name + ".out", folder + "/" + name + ".err", machine);
    if (pid > 0) processes_.push_back(pid);
    return pid;
  }

  // Installs the driver with the language monitor and adds the queue "Shop Label" on USB002.
  void QueueInstall(const std::string& machine = "") {
    const std::string folder = machine.empty() ? root() : machine;
    std::ofstream(folder + "/keloprn.dll") << "render driver";
    std::ofstream(folder + "/model.dat") << "model data";
    ASSERT_EQ(Run({"driver", "add", "--name", "RZ-T300", "--driver-file", folder + "/keloprn.dll", "--config-file", KELO_SPOOL_TEST_CONFIG,
                   "--data-file", folder + "/model.dat", "--monitor", "RZT300 Mon", "--monitor-library", KELOMON_LIBRARY},
                  machine)
                  .exitCode,
              0);
    ASSERT_EQ(Run({"printer", "add", "Shop Label", "--driver", "RZ-T300", "--port", "USB002"}, machine).exitCode, 0);
  }

  // A line "NAME VALUE" of the virtual printer's state; "" when it cannot be asked.
  std::string PrinterValue(const std::string& name, const std::string& control = "") {
    const KeloResult status = Run({"sim", "ctl", "--control", control.empty() ? control_ : control, "status"});
    std::istringstream lines(status.out);
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with(name + " ")) return line.substr(name.size() + 1);
    }
    return "";
  }

  std::string control_;
  std::vector<pid_t> processes_;
};

TEST_F(MaintenanceEndToEnd, StatusAndCleanReachThePrinterAndTheCleaningUsesInk) {
  ASSERT_NO_FATAL_FAILURE(QueueInstall());

  // The printer's time moves only when the test says, so the cleaning ends when it is told.
  control_ = root() + "/sim.control";
  ASSERT_GT(
      Start({"sim", "--quiet", "--port", "2", "--out", root() + "/printed", "--control", control_, "--manual-clock", "--ink", "50"}, "sim"),
      0);
  ASSERT_TRUE(WaitForCondition([&] { return PrinterValue("ink_remaining") == "50"; }));
  ASSERT_GT(Start({"spooler"}, "spooler"), 0);
  // The service initialises the monitor, and with it the status server, when it starts: the
  // printer answers before it ever saw a job.
  const std::string idle = "Printer Status: Idle\nQueue: 0\nPaper: No Error\nInk Remaining: 50 %\nFree Memory: 64 Mb\n";
  KeloResult status;
  EXPECT_TRUE(WaitForCondition([&] { return (status = Run({"status"})).exitCode == 0; })) << status.out << status.err;
  EXPECT_EQ(status.out, idle);
  EXPECT_EQ(PrinterValue("documents"), "0");

  const KeloResult clean = Run({"clean"});
  EXPECT_EQ(clean.exitCode, 0) << clean.err;
  EXPECT_EQ(clean.out, "Printer Status: Busy\nQueue: 0\nPaper: No Error\nInk Remaining: 50 %\nFree Memory: 64 Mb\n");

  // One cleaning takes the printer 8 s and 1 % of the cartridge.
  ASSERT_EQ(Run({"sim", "ctl", "--control", control_, "clock", "advance", "8000"}).exitCode, 0);
  EXPECT_TRUE(WaitForCondition([&] { return (status = Run({"status"})).out.find("Ink Remaining: 49 %\n") != std::string::npos; }))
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

// Two machines on one host, each with its spooler service, monitor and printer on the same
// USB port: each machine's status server listens on the first status port of its own
// loopback, and each machine's commands reach only its own printer.
TEST_F(MaintenanceEndToEnd, TwoMachinesOnOneHostEachReachOnlyTheirOwnPrinter) {
  const std::string second = root() + "/second-machine";
  ASSERT_TRUE(std::filesystem::create_directory(second));
  const std::string machines[2] = {root(), second};
  const char* inks[2] = {"50", "70"};
  std::string controls[2];
  for (int m = 0; m < 2; ++m) {
    ASSERT_NO_FATAL_FAILURE(QueueInstall(machines[m]));
    controls[m] = machines[m] + "/sim.control";
    ASSERT_GT(Start({"sim", "--quiet", "--port", "2", "--out", machines[m] + "/printed", "--control", controls[m], "--manual-clock",
                     "--ink", inks[m]},
                    "sim", machines[m]),
              0);
    ASSERT_TRUE(WaitForCondition([&] { return PrinterValue("ink_remaining", controls[m]) == inks[m]; }));
    ASSERT_GT(Start({"spooler"}, "spooler", machines[m]), 0);
  }
  for (int m = 0; m < 2; ++m) {
    KeloResult status;
    EXPECT_TRUE(WaitForCondition([&] { return (status = Run({"status"}, machines[m])).exitCode == 0; })) << status.out << status.err;
    EXPECT_EQ(status.out,
              "Printer Status: Idle\nQueue: 0\nPaper: No Error\nInk Remaining: " + std::string(inks[m]) + " %\nFree Memory: 64 Mb\n");
  }

  // A cleaning on the second machine busies its own printer only.
  const KeloResult clean = Run({"clean"}, second);
  EXPECT_EQ(clean.exitCode, 0) << clean.err;
  EXPECT_TRUE(clean.out.starts_with("Printer Status: Busy\n")) << clean.out;
  EXPECT_TRUE(Run({"status"}, root()).out.starts_with("Printer Status: Idle\n"));
  EXPECT_TRUE(Run({"status"}, second).out.starts_with("Printer Status: Busy\n"));

  // With the second machine's service gone, its printer is unknown there and the first
  // machine still answers.
  KeloStop(processes_.back());
  processes_.pop_back();
  const KeloResult gone = Run({"status"}, second);
  EXPECT_EQ(gone.exitCode, 1);
  EXPECT_EQ(gone.out, "The printer status is unknown\n");
  EXPECT_EQ(Run({"status"}, root()).exitCode, 0);
}

}  // namespace
}  // namespace kelo::maintclient::testing
