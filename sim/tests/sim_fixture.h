// A virtual printer per test on a manual clock, in the test's own machine root, with a host
// client, the control channel and the log at hand.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host_client.h"
#include "kelo_test_support.h"
#include "kelosim/control_client.h"
#include "kelosim/virtual_printer.h"

namespace kelo::sim::testing {

// One second a page, small memory, maintenance times as the defaults.
PrinterConfig TestConfig();

// The data block of a width x height page: a picture that differs at every pixel and
// channel (seeded), then zero padding to the data length.
std::vector<std::uint8_t> PageData(std::int32_t width, std::int32_t height, std::uint8_t seed = 0);

class SimTest : public kelo::testing::MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // (Re)starts the printer with `config`.
  void StartPrinter(const PrinterConfig& config);
  void StopPrinter() { printer_.reset(); }

  std::string SocketPath() const { return root() + "/printer.sock"; }
  std::string ControlPath() const { return root() + "/control.sock"; }
  std::string OutputDir() const { return root() + "/out"; }

  HostClient Connect() { return HostClient(SocketPath()); }
  // Sends a control request; the reply must be "ok" (the test fails otherwise).
  std::string ControlOk(std::string_view request);
  ControlReply Control(std::string_view request);
  // The "status" reply of the control channel as name -> value (fault lines joined by "|").
  std::map<std::string, std::string> ControlStatus();
  // Waits up to kSoonMs until the control status shows `value` for `name`.
  bool WaitForStatus(const std::string& name, const std::string& value);
  void Advance(Duration step) { clock_.Advance(step); }
  std::vector<std::string> LogLines();
  bool LogHas(std::string_view text);
  // Waits up to kSoonMs for a log line containing `text`.
  bool WaitForLog(std::string_view text);

  ManualClock clock_;
  std::unique_ptr<VirtualPrinter> printer_;

 private:
  std::mutex logLock_;
  std::vector<std::string> log_;
};

}  // namespace kelo::sim::testing
