// The control channel: its requests, its refusals and its framing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <poll.h>
#include <sys/socket.h>

#include "sim_fixture.h"

namespace kelo::sim::testing {
namespace {

// A raw control connection: writes bytes, reads lines.
class RawControl {
 public:
  explicit RawControl(const std::string& path) : client_(path) {}
  bool connected() const { return client_.connected(); }
  bool Send(std::string_view text) { return client_.Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())); }
  // Reads until `lines` lines arrived or kSoonMs passed.
  std::string ReadLines(int lines) {
    // Several replies can arrive in one recv, so lines are counted across the whole accumulated
    // text rather than per read.
    std::string text;
    while (std::count(text.begin(), text.end(), '\n') < lines) {
      pollfd pfd{client_.fd(), POLLIN, 0};
      // Stops at the first quiet interval of kSoonMs, so the result may hold fewer lines than
      // asked for.
      if (poll(&pfd, 1, kSoonMs) <= 0) break;
      char buffer[256];
      ssize_t n = recv(client_.fd(), buffer, sizeof buffer, MSG_DONTWAIT);
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
  }
  bool WaitClosed() { return client_.WaitClosed(); }

 private:
  HostClient client_;
};

using ControlChannel = SimTest;

// Every malformed or out-of-range request must be refused with a reason, and the status text
// afterwards must match the one taken before.
TEST_F(ControlChannel, RefusedRequestsSayWhyAndChangeNothing) {
  const std::string before = ControlOk("status");
  const char* requests[] = {
      "bogus",
      "status now",
      "set",
      "set cover ajar",
      "set jam maybe",
      "set ink 101",
      "set ink -1",
      "set roll 1.5",
      "set speed 0",
      "set speed 60001",
      "set memory 127",
      "set memory 5G",
      "set page-limit 0",
      "set colour blue",
      "fault 9 no-answer",
      "fault PrintPage no-answer",
      "fault PrintPage bad-echo",
      "fault next 1 short-write 128",
      "fault next 1 short-write 11",
      "fault next 1 short-read 128",
      "fault next 1 delay",
      "fault next x no-answer",
      "fault 0 explode",
      "fault 0 no-answer 5",
      "fault 0",
      "clock advance",
      "clock advance soon",
  };
  for (const char* request : requests) {
    ControlReply reply = Control(request);
    EXPECT_FALSE(reply.ok) << request;
    EXPECT_FALSE(reply.error.empty()) << request;
  }
  EXPECT_EQ(ControlOk("status"), before);
}

// "2M" is 2 * 1024 * 1024 = 2097152 bytes, and free memory equals it because no page is held.
// Active faults are listed in one field joined by '|'.
TEST_F(ControlChannel, SettingsShowInTheStatus) {
  ControlOk("set speed 30");
  ControlOk("set memory 2M");
  ControlOk("set page-limit 5");
  ControlOk("set roll 12");
  ControlOk("set ink 55");
  ControlOk("pause");
  ControlOk("fault next 3 delay 250");
  ControlOk("fault FwUpdate bad-plen 7");
  std::map<std::string, std::string> status = ControlStatus();
  EXPECT_EQ(status["speed"], "30");
  EXPECT_EQ(status["memory"], "2097152");
  EXPECT_EQ(status["free_memory"], "2097152");
  EXPECT_EQ(status["page_limit"], "5");
  EXPECT_EQ(status["roll_mm"], "12");
  EXPECT_EQ(status["ink_remaining"], "55");
  EXPECT_EQ(status["paused"], "yes");
  EXPECT_EQ(status["fault"], "6 bad-plen 7|next 3 delay 250");
}

TEST_F(ControlChannel, ManualClockMovesOnRequest) {
  std::string start = ControlStatus()["clock_ms"];
  ControlOk("clock advance 1500");
  // Only the difference is checked, so the test does not depend on the clock's starting value.
  EXPECT_EQ(std::stoll(ControlStatus()["clock_ms"]) - std::stoll(start), 1500);
}

TEST_F(ControlChannel, RequestsOnOneConnectionAreAnsweredInOrder) {
  RawControl control(ControlPath());
  ASSERT_TRUE(control.connected());
  // CRLF ends a line like LF, and the empty line between the two requests gets no reply, so four
  // line ends produce three replies.
  ASSERT_TRUE(control.Send("set jam on\r\n\nset ink 7\nbogus\n"));
  EXPECT_EQ(control.ReadLines(3), "ok\nok\nerror unknown request: bogus (try help)\n");
  ASSERT_TRUE(control.Send("help\n"));
  // The help text ends with its own "ok" line after the listed requests.
  std::string help = control.ReadLines(17);
  EXPECT_NE(help.find("fault next N KIND [VALUE]\n"), std::string::npos);
  EXPECT_TRUE(help.ends_with("ok\n"));
}

TEST_F(ControlChannel, AnOverlongRequestEndsTheConnection) {
  RawControl control(ControlPath());
  // A request of exactly 255 bytes is allowed. A blank request gets no reply, so the next line
  // read is the "ok" for the ink request.
  ASSERT_TRUE(control.Send(std::string(255, ' ') + "\n"));  // the longest allowed: blank
  ASSERT_TRUE(control.Send("set ink 50\n"));
  EXPECT_EQ(control.ReadLines(1), "ok\n");
  // 300 bytes with no newline exceed the limit before any line end arrives. The server answers
  // with an error and closes this connection, but it still serves new ones.
  ASSERT_TRUE(control.Send(std::string(300, 'x')));
  EXPECT_EQ(control.ReadLines(1), "error request longer than 255 bytes\n");
  EXPECT_TRUE(control.WaitClosed());
  EXPECT_TRUE(Control("status").ok);
}

TEST_F(ControlChannel, ClientsBeyondTheLimitAreTurnedAway) {
  std::vector<std::unique_ptr<RawControl>> clients;
  // Each client is proven live by a reply before the next one connects, so the server holds 16
  // connections when the extra one arrives.
  for (int i = 0; i < 16; ++i) {
    clients.push_back(std::make_unique<RawControl>(ControlPath()));
    ASSERT_TRUE(clients.back()->Send("set ink 50\n"));
    EXPECT_EQ(clients.back()->ReadLines(1), "ok\n");
  }
  RawControl extra(ControlPath());
  EXPECT_EQ(extra.ReadLines(1), "error too many control clients\n");
  // Dropping one client frees a slot, and the fresh connection opened by Control() is then served.
  clients.pop_back();
  EXPECT_TRUE(Control("status").ok);
}

TEST_F(ControlChannel, StoppingRemovesBothSockets) {
  StopPrinter();
  EXPECT_FALSE(std::filesystem::exists(SocketPath()));
  EXPECT_FALSE(std::filesystem::exists(ControlPath()));
}

class RealTime : public kelo::testing::MachineTest {};

TEST_F(RealTime, TheEnginePrintsWithoutBeingAskedAndTheClockCannotBeMoved) {
  VirtualPrinterOptions options;
  options.socketPath = root() + "/printer.sock";
  options.outputDir = root() + "/out";
  options.controlPath = root() + "/control.sock";
  options.config.pagesPerMinute = 60000;  // a millisecond a page
  options.log = [](std::string_view) {};
  std::string error;
  std::unique_ptr<VirtualPrinter> printer = VirtualPrinter::Start(options, &error);
  ASSERT_TRUE(printer) << error;

  HostClient host(options.socketPath);
  ASSERT_TRUE(host.SendPage(PageHeaderMake(4, 4), PageData(4, 4)));
  // No further request: the engine alone must finish and output the page.
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSoonMs);
  // Polls every 5 ms for at most kSoonMs.
  while (!std::filesystem::exists(options.outputDir + "/page-0001.png") && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(std::filesystem::exists(options.outputDir + "/page-0001.png"));

  ControlReply reply;
  ASSERT_TRUE(ControlRequest(options.controlPath, "clock advance 5", kSoonMs, &reply, &error)) << error;
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.error, "the printer runs on real time");
}

}  // namespace
}  // namespace kelo::sim::testing
