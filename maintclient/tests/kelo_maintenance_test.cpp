// The maintenance commands of `kelo` as a user runs them, against a status server of the
// test's own: the request each sends through keloremon, the status printed in the Status
// page's words, the unknown status, and which printer they talk to.
#include <cctype>

#include "kelo_process.h"
#include "maintenance_test_support.h"

namespace kelo::maintclient::testing {
namespace {

using kelo::testing::KeloResult;
using kelo::testing::KeloRun;

// Four bytes, least significant first, as the packet's 32-bit fields lie on the wire.
std::string Le32(uint32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

// A test's name from a command line: "cartridge on" is cartridge_on.
std::string TestName(const std::vector<std::string>& args) {
  std::string name;
  for (const std::string& arg : args) {
    if (!name.empty()) name += '_';
    // Every character that is not a letter or digit becomes an underscore, so {"firmware-update"}
    // gives firmware_update.
    for (char c : arg) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  }
  return name;
}

class KeloMaintenance : public StatusPortTest {
 protected:
  // Each test starts with one queue of the installed driver, Shop Label on USB002, so kelo finds
  // exactly one printer without --printer.
  void SetUp() override {
    StatusPortTest::SetUp();
    DriverInstall();
    QueueAdd(u"Shop Label", u"USB002");
  }

  KeloResult Run(const std::vector<std::string>& args) { return KeloRun(KELO_PROGRAM, args, root()); }

  // A server that answers every request with ComStatus `comStatus` and `record`.
  PeerTestServer* AnsweringServerStart(int32_t comStatus, const PrinterStatusRecord& record) {
    // The server listens on the first status port and gives every request the same status,
    // whatever its command.
    return ServerStart(0, [=](PeerTestServer& s) {
      s.RequestAnswerSet([=](const std::string& request) { return ReplyBytes(request, StatusReplyBytes(comStatus, record)); });
    });
  }
};

// --- The status in the page's words --------------------------------------------------------

struct ShownCase {
  const char* name;
  PrinterStatusRecord record;
  const char* shown;
};

class StatusShown : public KeloMaintenance, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(StatusShown, AsTheStatusPageShowsIt) {
  // ComStatus 1 counts as answered, so the record is printed; when the support cannot start a
  // server, the test is skipped with its reason.
  if (!AnsweringServerStart(1, GetParam().record)) GTEST_SKIP() << skipReason_;
  const KeloResult result = Run({"status"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // FreeMemory is shown in whole MiB rounded down: 0x1FFFFF gives 1 and 0xFFFFFFFF gives 4095.
  // InkRemaining 0 is Empty Ink, 1 to 14 is Low Ink and other values are a percentage. PrintStatus
  // 1 and 3 both read Unknown, and QueueCount prints unsigned.
  EXPECT_EQ(result.out, GetParam().shown);
}

// Records: PrintStatus, QueueCount, PaperStatus, Reserved, InkRemaining, Magenta, Yellow, FreeMemory.
INSTANTIATE_TEST_SUITE_P(
    Records, StatusShown,
    ::testing::Values(ShownCase{"IdleNoPaperLowInk",
                                {4, 3, 26, 0, 9, 0, 0, 3145728},
                                "Printer Status: Idle\nQueue: 3\nPaper: No Paper\nInk Remaining: Low Ink\nFree Memory: 3 Mb\n"},
                      ShownCase{"UnknownStateInk15",
                                {1, 0, 0, 7, 15, 1, 2, 0x1FFFFF},
                                "Printer Status: Unknown\nQueue: 0\nPaper: No Error\nInk Remaining: 15 %\nFree Memory: 1 Mb\n"},
                      ShownCase{"ErrorCoverOpenEmptyInk",
                                {0, 64, 2, 0, 0, 0, 0, 0xFFFFFFFF},
                                "Printer Status: Error\nQueue: 64\nPaper: Cover Open\nInk Remaining: Empty Ink\nFree Memory: 4095 Mb\n"},
                      ShownCase{"BusyJam4LowInk14",
                                {2, 4294967295u, 4, 0, 14, 0, 0, 0},
                                "Printer Status: Busy\nQueue: 4294967295\nPaper: Jam\nInk Remaining: Low Ink\nFree Memory: 0 Mb\n"},
                      ShownCase{"CheckingJam5Ink100",
                                {8, 1, 5, 0, 100, 0, 0, 1 << 20},
                                "Printer Status: Checking\nQueue: 1\nPaper: Jam\nInk Remaining: 100 %\nFree Memory: 1 Mb\n"},
                      ShownCase{"NoInkInkReject",
                                {4, 0, 6, 0, 1, 0, 0, 0},
                                "Printer Status: Idle\nQueue: 0\nPaper: No Ink, Ink Reject\nInk Remaining: Low Ink\nFree Memory: 0 Mb\n"},
                      ShownCase{"LoadError",
                                {4, 0, 12, 0, 50, 0, 0, 0},
                                "Printer Status: Idle\nQueue: 0\nPaper: Load Error\nInk Remaining: 50 %\nFree Memory: 0 Mb\n"},
                      ShownCase{"NoInkAndCoverOpen",
                                {4, 0, 23, 0, 50, 0, 0, 0},
                                "Printer Status: Idle\nQueue: 0\nPaper: No Ink And Cover Open\nInk Remaining: 50 %\nFree Memory: 0 Mb\n"},
                      ShownCase{"UnknownStateAndPaper",
                                {3, 0, 3, 0, 50, 0, 0, 0},
                                "Printer Status: Unknown\nQueue: 0\nPaper: Unknown\nInk Remaining: 50 %\nFree Memory: 0 Mb\n"}),
    [](const ::testing::TestParamInfo<ShownCase>& param) { return std::string(param.param.name); });

TEST_F(KeloMaintenance, APrinterThatDidNotAnswerIsUnknownAndFails) {
  // Negative and zero ComStatus values must not show the record, although the call that carried
  // them succeeded.
  for (int32_t comStatus : {-3, -1, 0}) {
    SCOPED_TRACE(comStatus);
    // Only a record the printer answered with is shown.
    if (!AnsweringServerStart(comStatus, PrinterStatusRecord{4, 0, 0, 0, 50, 0, 0, 0})) GTEST_SKIP() << skipReason_;
    const KeloResult result = Run({"status"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "The printer status is unknown\n");
    // Each pass starts its own server on the same port, so the previous one is stopped first.
    ServersStop();
  }
  // Nobody listening at all.
  if (!PortsRefuse(kStatusPortCount)) GTEST_SKIP() << skipReason_;
  // clean is used here to show the message does not belong to the status command alone.
  const KeloResult result = Run({"clean"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "The printer status is unknown\n");
}

// --- The request of each command -----------------------------------------------------------

struct CommandCase {
  std::vector<std::string> args;
  uint32_t command;
  std::string payload;
};

class Commands : public KeloMaintenance, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(Commands, SendTheirDeviceCommandAndShowTheStatusAnswered) {
  // 8u << 20 is 8 MiB, which appears as Free Memory: 8 Mb.
  PeerTestServer* server = AnsweringServerStart(1, PrinterStatusRecord{2, 5, 0, 0, 40, 0, 0, 8u << 20});
  if (!server) GTEST_SKIP() << skipReason_;
  const KeloResult result = Run(GetParam().args);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "Printer Status: Busy\nQueue: 5\nPaper: No Error\nInk Remaining: 40 %\nFree Memory: 8 Mb\n");
  const auto connections = server->Connections();
  ASSERT_EQ(connections.size(), 1u);
  // A connection records the echo first and the request second, so each run sends one request.
  ASSERT_EQ(connections[0].size(), 2u);
  const std::string& request = connections[0][1];
  // Bytes 8 to 11 hold the command, and everything from byte 52, past the header, is the payload.
  EXPECT_EQ(request.substr(8, 4), Le32(GetParam().command));
  EXPECT_EQ(request.substr(52), GetParam().payload);
  // The request names the queue's port, not the queue.
  EXPECT_EQ(RequestPortName(request), u"USB002");
}

INSTANTIATE_TEST_SUITE_P(Kelo, Commands,
                         ::testing::Values(CommandCase{{"status"}, 0, Le32(256)}, CommandCase{{"clean"}, 2, Le32(0)},
                                           CommandCase{{"cartridge", "on"}, 3, Le32(0)}, CommandCase{{"cartridge", "off"}, 3, Le32(1)},
                                           CommandCase{{"check"}, 4, ""}, CommandCase{{"eject"}, 5, ""},
                                           CommandCase{{"firmware-update"}, 6, ""}),
                         [](const ::testing::TestParamInfo<CommandCase>& param) { return TestName(param.param.args); });

// --- Which printer -------------------------------------------------------------------------

TEST_F(KeloMaintenance, WithoutPrinterOptionOnlyASinglePrinterOfTheDriverIsChosen) {
  // A queue of another driver is not counted when choosing, so the first run below still finds
  // Shop Label alone.
  DriverInstall(u"Other Driver");
  QueueAdd(u"Office", u"USB007", u"Other Driver");
  PeerTestServer* server = ServerStart();
  if (!server) GTEST_SKIP() << skipReason_;

  // The other driver's printer does not count.
  EXPECT_EQ(Run({"status"}).exitCode, 0);
  // A second queue of the same driver makes the choice ambiguous; kelo refuses and names both
  // queues in its error.
  QueueAdd(u"Back Room", u"USB003");
  KeloResult result = Run({"status"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("several printers of the RZ-T300 driver"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("Back Room"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("Shop Label"), std::string::npos) << result.err;

  // --printer takes the next argument or the =value form, and may name a queue of another driver.
  EXPECT_EQ(Run({"status", "--printer", "Back Room"}).exitCode, 0);
  EXPECT_EQ(Run({"eject", "--printer=Office"}).exitCode, 0);
  // An unknown queue fails before any connection, which the count of three connections below
  // confirms.
  result = Run({"status", "--printer", "Nowhere"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("cannot open Nowhere"), std::string::npos) << result.err;

  const auto connections = server->Connections();
  // Only the three runs that succeeded connected, in run order: Shop Label, then Back Room, then
  // Office.
  ASSERT_EQ(connections.size(), 3u);
  EXPECT_EQ(RequestPortName(connections[0].at(1)), u"USB002");
  EXPECT_EQ(RequestPortName(connections[1].at(1)), u"USB003");
  EXPECT_EQ(RequestPortName(connections[2].at(1)), u"USB007");
}

TEST_F(KeloMaintenance, NoPrinterOfTheDriverIsAnError) {
  // Deleting the only queue of the driver leaves kelo nothing to choose.
  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  std::u16string name = u"Shop Label";
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(name.data(), &printer, &defaults));
  ASSERT_TRUE(DeletePrinter(printer));
  ClosePrinter(printer);
  const KeloResult result = Run({"check"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "kelo check: no printer of the RZ-T300 driver; name one with --printer\n");
}

struct UsageCase {
  std::vector<std::string> args;
  int exitCode;
};

class Usage : public KeloMaintenance, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(Usage, MistakesAreRefusedBeforeAnyCall) {
  PeerTestServer* server = ServerStart();
  if (!server) GTEST_SKIP() << skipReason_;
  const KeloResult result = Run(GetParam().args);
  EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.err;
  // A refused command line never reaches the status server.
  EXPECT_TRUE(server->Connections().empty());
  if (GetParam().exitCode == 0) {
    // --help exits 0 and prints the usage of the command named.
    EXPECT_TRUE(result.out.starts_with("usage: kelo " + GetParam().args[0])) << result.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Kelo, Usage,
                         ::testing::Values(UsageCase{{"cartridge"}, 2}, UsageCase{{"cartridge", "in"}, 2},
                                           UsageCase{{"cartridge", "on", "off"}, 2}, UsageCase{{"status", "now"}, 2},
                                           UsageCase{{"clean", "--force"}, 2}, UsageCase{{"eject", "--printer"}, 2},
                                           UsageCase{{"status", "--help"}, 0}, UsageCase{{"firmware-update", "--help"}, 0}),
                         [](const ::testing::TestParamInfo<UsageCase>& param) { return TestName(param.param.args); });

}  // namespace
}  // namespace kelo::maintclient::testing
