/*
 * Shared fixture for the simulator tests: SetUp starts a VirtualPrinter on the fixture's socket,
 * output and control paths, driven by the manual clock, and TearDown destroys it before the base
 * fixture tears down. StartPrinter replaces the running printer with one built from a given config
 * and collects its log lines under a lock for LogHas and WaitForLog. ControlStatus turns the
 * control channel's status reply into name-value pairs, and the Wait helpers poll it or the log
 * for up to kSoonMs.
 */
#include "sim_fixture.h"

#include <chrono>
#include <sstream>
#include <thread>

namespace kelo::sim::testing {

PrinterConfig TestConfig() {
  PrinterConfig config;
  // 60 pages a minute is one page per clock second, which the tests' time steps assume.
  config.pagesPerMinute = 60;
  config.memoryBytes = 1 << 20;
  // Long enough that no busy machine makes a whole write look like a stall.
  config.ioTimeoutMs = 2000;
  return config;
}

std::vector<std::uint8_t> PageData(std::int32_t width, std::int32_t height, std::uint8_t seed) {
  // The vector has the page's full data length; bytes past the picture stay zero as padding.
  std::vector<std::uint8_t> data(PageDataLengthFor(width, height), 0);
  std::size_t i = 0;
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      for (int channel = 0; channel < 3; ++channel) {
        // Each byte is x*7 + y*13 + channel*101 + seed modulo 256: for x 1, y 0, channel 2 and
        // seed 1 that is 210.
        data[i++] = static_cast<std::uint8_t>(x * 7 + y * 13 + channel * 101 + seed);
      }
    }
  }
  return data;
}

void SimTest::SetUp() {
  MachineTest::SetUp();
  StartPrinter(TestConfig());
}

void SimTest::TearDown() {
  // The printer goes first: it holds a pointer to clock_ and a log callback capturing this.
  printer_.reset();
  MachineTest::TearDown();
}

void SimTest::StartPrinter(const PrinterConfig& config) {
  // Any running printer is destroyed before a new one starts on the same paths.
  printer_.reset();
  VirtualPrinterOptions options;
  options.socketPath = SocketPath();
  options.outputDir = OutputDir();
  options.controlPath = ControlPath();
  options.config = config;
  options.clock = &clock_;
  options.log = [this](std::string_view line) {
    // The printer may call back from its own threads; logLock_ guards log_ against LogLines.
    std::lock_guard guard(logLock_);
    log_.emplace_back(line);
  };
  std::string error;
  printer_ = VirtualPrinter::Start(options, &error);
  // A failed ASSERT here only returns from this helper; the calling test goes on with printer_
  // empty.
  ASSERT_TRUE(printer_) << error;
}

ControlReply SimTest::Control(std::string_view request) {
  ControlReply reply;
  std::string failure;
  // A control request that fails is a failed expectation, and the default reply is returned.
  EXPECT_TRUE(ControlRequest(ControlPath(), request, kSoonMs, &reply, &failure)) << failure;
  return reply;
}

std::string SimTest::ControlOk(std::string_view request) {
  ControlReply reply = Control(request);
  EXPECT_TRUE(reply.ok) << request << ": " << reply.error;
  return reply.lines;
}

std::map<std::string, std::string> SimTest::ControlStatus() {
  std::map<std::string, std::string> fields;
  std::istringstream lines(ControlOk("status"));
  std::string line;
  while (std::getline(lines, line)) {
    // Each line is a name, a space and a value; a line without a space gives an empty value.
    std::size_t space = line.find(' ');
    std::string name = line.substr(0, space);
    std::string value = space == std::string::npos ? "" : line.substr(space + 1);
    std::string& slot = fields[name];
    // A name seen twice keeps both values joined by '|', as "a|b".
    slot = slot.empty() ? value : slot + "|" + value;
  }
  return fields;
}

namespace {

// Polls `done` until it holds or kSoonMs pass.
template <typename Condition>
bool Eventually(Condition done) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSoonMs);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // One last check after the deadline, so a condition that became true during the final sleep
  // still counts.
  return done();
}

}  // namespace

bool SimTest::WaitForStatus(const std::string& name, const std::string& value) {
  return Eventually([&] { return ControlStatus()[name] == value; });
}

bool SimTest::WaitForLog(std::string_view text) {
  return Eventually([&] { return LogHas(text); });
}

std::vector<std::string> SimTest::LogLines() {
  std::lock_guard guard(logLock_);
  // A copy is returned so callers scan it without holding the lock.
  return log_;
}

bool SimTest::LogHas(std::string_view text) {
  for (const std::string& line : LogLines()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace kelo::sim::testing
