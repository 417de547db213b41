// `kelo discover` on a machine with a virtual USB printer and a network printer on its
// discovery network: both are listed as the installer's printer page would offer them.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "discovery_client.h"
#include "kelo_process.h"
#include "kelo_test_support.h"

namespace kelo::testing {
namespace {

// Starts simulated printers as child `kelo sim` processes and stops each one before the machine
// fixture's own teardown runs.
class DiscoverEndToEnd : public MachineTest {
 protected:
  void TearDown() override {
    // KeloStop must report 0 for every simulator, so a simulator that ends badly fails the test
    // even when its body passed.
    for (pid_t pid : pids_) EXPECT_EQ(KeloStop(pid), 0);
    MachineTest::TearDown();
  }

  void Start(std::vector<std::string> args) {
    // Callers pass only the printer's options, and every simulator gets the same leading words.
    args.insert(args.begin(), {"sim", "--quiet"});
    const pid_t pid = KeloSpawn(KELO_PROGRAM, args);
    // A failed ASSERT only leaves Start, so callers wrap it in ASSERT_NO_FATAL_FAILURE to end the
    // test.
    ASSERT_GT(pid, 0);
    pids_.push_back(pid);
  }

  KeloResult Kelo(const std::vector<std::string>& args) { return KeloRun(KELO_PROGRAM, args, root()); }

  std::vector<pid_t> pids_;
};

TEST_F(DiscoverEndToEnd, ListsTheUsbPrinterAndTheNetworkPrinterThatAnswers) {
  const std::string address = kelo::sim::testing::PrinterAddressOfMachine();
  // The machine's discovery network is this file under root(), holding the network simulator's
  // address on one line.
  std::ofstream(root() + "/discovery-network") << address << "\n";
  ASSERT_NO_FATAL_FAILURE(Start({"--network", address}));
  ASSERT_NO_FATAL_FAILURE(Start({"--port", "1", "--out", root() + "/printed"}));

  KeloResult found;
  // Discovery is retried until both counts read 1, because the simulators may not answer right
  // after spawning. `found` keeps the last attempt for the failure message.
  ASSERT_TRUE(WaitForCondition([&] {
    found = Kelo({"discover"});
    return found.exitCode == 0 && found.out.find("network printers: 1\n") != std::string::npos &&
           found.out.find("USB printers: 1\n") != std::string::npos;
  })) << found.out
      << found.err;
  EXPECT_NE(found.out.find("  USB001   Veltrane RZ T300"), std::string::npos) << found.out;
  EXPECT_NE(found.out.find("  " + address + ":8080  Veltrane RZ T300  (" + address + ":8080/Printer.xml)"), std::string::npos) << found.out;

  const KeloResult usbOnly = Kelo({"discover", "--usb"});
  EXPECT_EQ(usbOnly.exitCode, 0);
  EXPECT_EQ(usbOnly.out.find("network printers"), std::string::npos) << usbOnly.out;
  // Naming both --usb and --network is a usage error with exit code 2.
  EXPECT_EQ(Kelo({"discover", "--usb", "--network"}).exitCode, 2);
}

}  // namespace
}  // namespace kelo::testing
