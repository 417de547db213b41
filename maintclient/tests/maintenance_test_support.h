// What the maintenance client's tests share: a machine with a print queue of the printer's
// driver, status ports of the test's own (one server, the ports before it refusing), and the
// debugger output.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kelo_test_support.h"
#include "peer_test_server.h"
#include "monitor/tests/queue_fixture.h"
#include "win32.h"

namespace kelo::maintclient::testing {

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

  // Installs the printer's driver, or another of `name`.
  void DriverInstall(std::u16string name = kelo::monitor::testing::kTestDriverName) {
    kelo::monitor::testing::TestDriverInstall(std::move(name));
  }

  // Adds a print queue of the driver on `port`.
  static void QueueAdd(std::u16string name, std::u16string port, std::u16string driver = kelo::monitor::testing::kTestDriverName) {
    kelo::monitor::testing::TestQueueAdd(std::move(name), std::move(port), std::move(driver));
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
