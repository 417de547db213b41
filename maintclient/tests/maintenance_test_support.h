// What the maintenance client's tests share: a machine with a print queue of the printer's
// driver, status ports of the test's own (one server, the ports before it refusing), and the
// debugger output.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kelo_test_support.h"
#include "peer_test_server.h"
#include "win32.h"

namespace kelo::maintclient::testing {

inline constexpr char16_t kDriverName[] = u"RZ-T300";

class StatusPortTest : public kelo::testing::MachineTest {
 protected:
  void SetUp() override {
    kelo::testing::MachineTest::SetUp();
    LoopbackNamespaceEnter();
  }
  void TearDown() override {
    ServersStop();
    kelo::testing::MachineTest::TearDown();
  }

  // Installs the printer's driver, or another of `name` (with the spooler tests'
  // configuration library).
  void DriverInstall(std::u16string name = kDriverName) {
    namespace fs = std::filesystem;
    const std::string driverFolder = HostPath("C:\\Windows\\System32\\spool\\drivers\\x64\\3");
    fs::create_directories(driverFolder);
    fs::copy_file(KELO_SPOOL_TEST_CONFIG, driverFolder + "/testcfg.so", fs::copy_options::overwrite_existing);
    std::ofstream(driverFolder + "/keloprn.dll") << "render driver";
    std::ofstream(driverFolder + "/model.dat") << "model data";
    std::u16string environment = u"Windows x64", driverFile = u"keloprn.dll", dataFile = u"model.dat", configFile = u"testcfg.dll";
    DRIVER_INFO_3W driver{};
    driver.cVersion = 3;
    driver.pName = name.data();
    driver.pEnvironment = environment.data();
    driver.pDriverPath = driverFile.data();
    driver.pDataFile = dataFile.data();
    driver.pConfigFile = configFile.data();
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver))) << GetLastError();
  }

  // Adds a print queue of the driver on `port`.
  static void QueueAdd(std::u16string name, std::u16string port, std::u16string driver = kDriverName) {
    PRINTER_INFO_2W info{};
    info.pPrinterName = name.data();
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    ASSERT_TRUE(printer) << GetLastError();
    ClosePrinter(printer);
  }

  // Makes the first `count` status ports refuse connections; false, with the reason in
  // skipReason_, when another program holds one of them (the test is then skipped).
  bool PortsRefuse(int count) {
    for (int k = 0; k < count; ++k) {
      refusing_.push_back(std::make_unique<RefusingPort>());
      if (!refusing_.back()->Bind(StatusPort(k))) return PortTaken(k);
    }
    return true;
  }

  // Starts a server on status port `position` with the ports before it refusing; null as
  // PortsRefuse. `setUp` sets its answers.
  PeerTestServer* ServerStart(int position = 0, const std::function<void(PeerTestServer&)>& setUp = {}) {
    if (!PortsRefuse(position)) return nullptr;
    auto server = std::make_unique<PeerTestServer>();
    if (setUp) setUp(*server);
    if (!server->Start(StatusPort(position))) return PortTaken(position), nullptr;
    servers_.push_back(std::move(server));
    return servers_.back().get();
  }

  // Stops the servers and frees the ports.
  void ServersStop() {
    servers_.clear();
    refusing_.clear();
  }

  std::string skipReason_;

  kelo::testing::DebugCapture debug_;

 private:
  bool PortTaken(int k) {
    skipReason_ = "status port " + std::to_string(StatusPort(k)) + " is taken by another program";
    return false;
  }

  std::vector<std::unique_ptr<RefusingPort>> refusing_;
  std::vector<std::unique_ptr<PeerTestServer>> servers_;
};

}  // namespace kelo::maintclient::testing
