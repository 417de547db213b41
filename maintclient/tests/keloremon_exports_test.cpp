// keloremon through its six exports, as the status page binds them, against a status server
// of the test's own: the packets on the wire, finding the server, the replies taken and
// refused, the refusals before any connection, and the log.
#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <regex>
#include <thread>

#include "keloremon.h"
#include "maintenance_test_support.h"
#include "win32_sockets.h"

namespace kelo::maintclient::testing {
namespace {

// Four bytes, least significant first, as the packet's 32-bit fields lie on the wire.
std::string Le32(uint32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

// A port name as the 32-byte field carries it: UTF-16LE, zero-filled.
std::string PortField(const std::u16string& name) {
  // The field has room for 16 UTF-16 units; a name of 16 units fills it with no zero after it.
  std::string field(32, '\0');
  for (size_t i = 0; i < name.size(); ++i) {
    field[2 * i] = static_cast<char>(name[i] & 0xFF);
    field[2 * i + 1] = static_cast<char>(name[i] >> 8);
  }
  return field;
}

// The handshake's request is command 0, with a length of only the 52-byte header, InLen 0 and no
// port name. The 52 bytes are five 32-bit fields and the 32-byte port field.
const std::string kEchoRequest = Le32(0xF5F5F5F5) + Le32(0x5F5F5F5F) + Le32(0) + Le32(52) + Le32(0) + std::string(32, '\0');

std::string Request(uint32_t command, const std::string& payload, const std::u16string& port = u"USB002") {
  // Length counts header plus payload, and InLen is 36, the StatusReply size the call takes back.
  return Le32(0xF5F5F5F5) + Le32(0x5F5F5F5F) + Le32(command) + Le32(static_cast<uint32_t>(52 + payload.size())) + Le32(36) +
         PortField(port) + payload;
}

// An idle printer short of paper and ink with 3 MiB free.
constexpr PrinterStatusRecord kRecord = {4, 3, 26, 0, 9, 8, 7, 3145728};

struct Exports {
  PFN_GetPrinterStatus getPrinterStatus;
  PFN_PrnHeadClening prnHeadClening;
  PFN_ChangeCartridge changeCartridge;
  PFN_CheckStatus checkStatus;
  PFN_EjectPaper ejectPaper;
  PFN_FwUpdate fwUpdate;
};

class MaintenanceCall : public StatusPortTest {
 protected:
  void SetUp() override {
    StatusPortTest::SetUp();
    DriverInstall();
    QueueAdd(u"Shop Label", u"USB002");
    // The library is loaded from a drive-letter path with backslashes, made from the build's path.
    std::string path = "Z:" + std::string(KELOREMON_LIBRARY);
    std::replace(path.begin(), path.end(), '/', '\\');
    module_ = LoadLibraryA(path.c_str());
    ASSERT_TRUE(module_) << GetLastError();
    exports_ = {Bind<PFN_GetPrinterStatus>("GetPrinterStatus"),
                Bind<PFN_PrnHeadClening>("PrnHeadClening"),
                Bind<PFN_ChangeCartridge>("ChangeCartridge"),
                Bind<PFN_CheckStatus>("CheckStatus"),
                Bind<PFN_EjectPaper>("EjectPaper"),
                Bind<PFN_FwUpdate>("FwUpdate")};
    printer_ = QueueOpen(u"Shop Label");
    ASSERT_TRUE(printer_);
    // The 0xCC fill lets each test see exactly which bytes of the reply a call wrote.
    std::memset(&reply_, 0xCC, sizeof reply_);
  }

  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
    if (module_) FreeLibrary(module_);
    // Every call ends the start of the socket library it made.
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    StatusPortTest::TearDown();
  }

  template <typename Function>
  Function Bind(const char* name) {
    // The address goes through a plain function-pointer type on its way to the export's own type.
    // A missing export fails the test by name and leaves null.
    auto function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module_, name)));
    EXPECT_TRUE(function) << name;
    return function;
  }

  static HANDLE QueueOpen(std::u16string name) {
    HANDLE printer = nullptr;
    // Opened with no defaults; null when the queue cannot be opened.
    return OpenPrinterW(name.data(), &printer, nullptr) ? printer : nullptr;
  }

  // The debugger texts with their "[mm:ss.mmm]" stamp taken off; every one must have it.
  std::vector<std::string> LogLines() const {
    static const std::regex stamp(R"(^\[\d\d:\d\d\.\d\d\d\])");
    std::vector<std::string> lines;
    for (const std::string& text : debug_.Texts()) {
      EXPECT_TRUE(std::regex_search(text, stamp)) << text;
      // The stamp is 11 characters, so what remains is the text as logged, trailing newline
      // included.
      lines.push_back(text.size() >= 11 ? text.substr(11) : text);
    }
    return lines;
  }
  bool Logged(const std::string& line) const {
    const auto lines = LogLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  std::string LogText() const {
    std::string all;
    // Joined with "|" so a failure message shows the whole log on one line.
    for (const std::string& line : LogLines()) all += line + "|";
    return all;
  }

  std::string ReplyBytesCopied() const { return std::string(reinterpret_cast<const char*>(&reply_), sizeof reply_); }

  HMODULE module_ = nullptr;
  Exports exports_{};
  HANDLE printer_ = nullptr;
  StatusReply reply_;
};

// --- The packets of each call -------------------------------------------------------------

struct CallCase {
  const char* name;
  BOOL (*call)(const Exports& exports, HANDLE printer, StatusReply* reply);
  uint32_t command;
  std::string payload;
};

class Calls : public MaintenanceCall, public ::testing::WithParamInterface<CallCase> {};

TEST_P(Calls, SendTheEchoThenOneRequestWithTheCommandAndPayloadAndTakeTheReply) {
  std::string sent;
  // The whole reply is kept so that its payload, from byte 52, can be compared with what the call
  // copied.
  PeerTestServer* server = ServerStart(0, [&](PeerTestServer& s) {
    s.RequestAnswerSet([&](const std::string& request) { return sent = ReplyBytes(request, StatusReplyBytes(1, kRecord)); });
  });
  if (!server) GTEST_SKIP() << skipReason_;

  EXPECT_NE(GetParam().call(exports_, printer_, &reply_), FALSE);

  const auto connections = server->Connections();
  ASSERT_EQ(connections.size(), 1u);
  ASSERT_EQ(connections[0].size(), 2u);
  // The server records each packet received on a connection: the echo, then the request.
  EXPECT_EQ(connections[0][0], kEchoRequest);
  EXPECT_EQ(connections[0][1], Request(GetParam().command, GetParam().payload));
  // All 36 payload bytes land in the reply.
  EXPECT_EQ(ReplyBytesCopied(), sent.substr(52));
  EXPECT_EQ(reply_.ComStatus, 1);
  EXPECT_EQ(reply_.Status.FreeMemory, 3145728u);
}

// Each export's argument goes out unchanged as a little-endian 32-bit payload, so cleaning with -1
// sends FFFFFFFF. GetPrinterStatus sends 256; check, eject and firmware update send no payload.
INSTANTIATE_TEST_SUITE_P(
    Exports, Calls,
    ::testing::Values(
        CallCase{"GetPrinterStatus", [](const Exports& e, HANDLE p, StatusReply* r) { return e.getPrinterStatus(p, r); }, 0, Le32(256)},
        CallCase{"PrnHeadClening0", [](const Exports& e, HANDLE p, StatusReply* r) { return e.prnHeadClening(p, 0, r); }, 2, Le32(0)},
        CallCase{"PrnHeadCleningMinus1", [](const Exports& e, HANDLE p, StatusReply* r) { return e.prnHeadClening(p, -1, r); }, 2,
                 Le32(0xFFFFFFFF)},
        CallCase{"CartridgeOn", [](const Exports& e, HANDLE p, StatusReply* r) { return e.changeCartridge(p, 0, r); }, 3, Le32(0)},
        CallCase{"CartridgeOff", [](const Exports& e, HANDLE p, StatusReply* r) { return e.changeCartridge(p, 1, r); }, 3, Le32(1)},
        CallCase{"CheckStatus", [](const Exports& e, HANDLE p, StatusReply* r) { return e.checkStatus(p, r); }, 4, ""},
        CallCase{"EjectPaper", [](const Exports& e, HANDLE p, StatusReply* r) { return e.ejectPaper(p, r); }, 5, ""},
        CallCase{"FwUpdate", [](const Exports& e, HANDLE p, StatusReply* r) { return e.fwUpdate(p, r); }, 6, ""}),
    [](const ::testing::TestParamInfo<CallCase>& param) { return std::string(param.param.name); });

// --- Finding the server --------------------------------------------------------------------

TEST_F(MaintenanceCall, AServerOnTheSecondPortIsFoundAfterOneRefusal) {
  // The server listens only on the second status port, so the first refuses once and the call
  // moves on with a fresh socket.
  PeerTestServer* server = ServerStart(1);
  if (!server) GTEST_SKIP() << skipReason_;
  EXPECT_TRUE(exports_.getPrinterStatus(printer_, &reply_));
  const auto lines = LogLines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("..Can't connect"); }), 1)
      << LogText();
  // 0000f800 is STATUS_PORT_FIRST, the first port tried.
  EXPECT_TRUE(Logged("..Can't connect 0000f800\n")) << LogText();
  EXPECT_EQ(server->Connections().size(), 1u);
}

TEST_F(MaintenanceCall, WithNoServerEveryPortIsTriedInOrderAndTheCallFails) {
  // Every status port refuses, so the port search runs out.
  if (!PortsRefuse(kStatusPortCount)) GTEST_SKIP() << skipReason_;
  EXPECT_FALSE(exports_.getPrinterStatus(printer_, &reply_));
  std::vector<std::string> expected;
  for (int k = 0; k < kStatusPortCount; ++k) {
    char line[32];
    std::snprintf(line, sizeof line, "..Can't connect %08x\n", StatusPort(k));
    expected.push_back(line);
  }
  // After one line per port come the search's summary, CallOverSocket's failure and the export's
  // log of replied and received, both 0. The ComStatus logged is the untouched fill: -858993460 is
  // four 0xCC bytes read as a signed 32-bit value.
  expected.insert(expected.end(),
                  {"..Can't connect Ports i", "Error Can't Connect", "Failed to Read Ret = 0 rLen = 0", "cStatus.ComStatus = -858993460"});
  auto lines = LogLines();
  ASSERT_GE(lines.size(), expected.size());
  // Only the last lines are compared, in order; anything logged before the port search is left
  // out.
  lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(expected.size()));
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(ReplyBytesCopied(), std::string(sizeof reply_, '\xCC'));
}

// --- Replies ------------------------------------------------------------------------------

struct ReplyCase {
  const char* name;
  std::string (*answer)(const std::string& request);  // empty: the server closes
  bool result;
  size_t copied;       // leading bytes of the StatusReply taken from the reply's payload
  const char* logged;  // a line the call logs
};

// StatusReplyBytes gives one 36-byte StatusReply, and 8 extra bytes of 0x5A let a case ask for a
// longer payload, such as Payload(44).
std::string Payload(size_t size) {
  std::string payload = StatusReplyBytes(2, kRecord) + std::string(8, '\x5A');
  return payload.substr(0, size);
}

class Replies : public MaintenanceCall, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(Replies, AreTakenOnlyWithTheirHeaderRightAndExactlyOneStatusReply) {
  std::string answered;
  PeerTestServer* server = ServerStart(
      0, [&](PeerTestServer& s) { s.RequestAnswerSet([&](const std::string& request) { return answered = GetParam().answer(request); }); });
  if (!server) GTEST_SKIP() << skipReason_;

  EXPECT_EQ(exports_.getPrinterStatus(printer_, &reply_) != FALSE, GetParam().result);

  std::string expected(sizeof reply_, '\xCC');
  // Only the first `copied` bytes may change; the rest must keep the 0xCC fill.
  if (GetParam().copied) expected.replace(0, GetParam().copied, answered.substr(52, GetParam().copied));
  EXPECT_EQ(ReplyBytesCopied(), expected);
  EXPECT_TRUE(Logged(GetParam().logged)) << LogText();
}

// A well-formed reply whose payload is not 36 bytes still copies up to 36 bytes and fails, logging
// Ret as replied and rLen as received. A malformed reply copies nothing. A 40-byte reply never
// completes the header, and a server that closes gives 0 bytes.
INSTANTIATE_TEST_SUITE_P(Shapes, Replies,
                         ::testing::Values(ReplyCase{"OtherCommandEchoed",
                                                     [](const std::string& r) {
                                                       std::string reply = ReplyBytes(r, Payload(36));
                                                       // Byte 8 is the reply's command; another command is
                                                       // still taken, since the call does not check it.
                                                       reply[8] = 7;
                                                       return reply;
                                                     },
                                                     true, 36, "SendPacket RecvLen:00000024 USB002\n"},
                                           ReplyCase{"ShortPayload", [](const std::string& r) { return ReplyBytes(r, Payload(20)); }, false,
                                                     20, "Failed to Read Ret = 1 rLen = 20"},
                                           ReplyCase{"HeaderOnly", [](const std::string& r) { return ReplyBytes(r, ""); }, false, 0,
                                                     "Failed to Read Ret = 1 rLen = 0"},
                                           ReplyCase{"LongPayload", [](const std::string& r) { return ReplyBytes(r, Payload(44)); }, false,
                                                     36, "Failed to Read Ret = 1 rLen = 44"},
                                           ReplyCase{"LengthFieldAboveBytes",
                                                     [](const std::string& r) {
                                                       std::string reply = ReplyBytes(r, Payload(20));
                                                       // A length field of 88 exceeds the 72 bytes that
                                                       // arrive (52 + 20), so the header passes its own
                                                       // check but does not match what arrived.
                                                       reply[12] = 88;
                                                       return reply;
                                                     },
                                                     false, 0, "PeerWorkerThread WSAGetOverlappedResult False\n"},
                                           ReplyCase{"LengthFieldBelowHeader",
                                                     [](const std::string& r) {
                                                       std::string reply = ReplyBytes(r, "");
                                                       // 40 is below the 52-byte header, which the header
                                                       // check itself refuses.
                                                       reply[12] = 40;
                                                       return reply;
                                                     },
                                                     false, 0, "Packet Magic Error\n"},
                                           ReplyCase{"RequestMagic",
                                                     [](const std::string& r) {
                                                       std::string reply = ReplyBytes(r, Payload(36));
                                                       // The reply carries the request's own magic values,
                                                       // which are not a reply's.
                                                       reply.replace(0, 8, r.substr(0, 8));
                                                       return reply;
                                                     },
                                                     false, 0, "Packet Magic Error\n"},
                                           ReplyCase{"ShorterThanHeader",
                                                     [](const std::string& r) { return ReplyBytes(r, "").substr(0, 40); }, false, 0,
                                                     "PeerWorkerThread WSAGetOverlappedResult False\n"},
                                           ReplyCase{"ServerCloses", [](const std::string&) { return std::string(); }, false, 0,
                                                     "Failed to Read Ret = 0 rLen = 0"}),
                         [](const ::testing::TestParamInfo<ReplyCase>& param) { return std::string(param.param.name); });

// The -1 comes from the server, not from the call. The payload is exactly one StatusReply, so the
// export returns TRUE and only ComStatus tells the caller.
TEST_F(MaintenanceCall, APortWithoutThePrintersDeviceIsAnsweredMinusOneAndTheCallStillSucceeds) {
  QueueAdd(u"Office Laser", u"LPT1:");
  // As the monitor: the device of USB002 answers, any other port has none.
  PeerTestServer* server = ServerStart(0, [](PeerTestServer& s) {
    s.RequestAnswerSet([](const std::string& request) {
      return RequestPortName(request) == u"USB002" ? ReplyBytes(request, StatusReplyBytes(1, kRecord))
                                                   : ReplyBytes(request, StatusReplyBytes(-1, PrinterStatusRecord{}));
    });
  });
  if (!server) GTEST_SKIP() << skipReason_;
  HANDLE other = QueueOpen(u"Office Laser");
  ASSERT_TRUE(other);
  EXPECT_TRUE(exports_.getPrinterStatus(other, &reply_));
  ClosePrinter(other);
  EXPECT_EQ(reply_.ComStatus, -1);
  EXPECT_EQ(reply_.Status.PrintStatus, 0u);
  // The request names LPT1:, the port of the queue the handle was opened on.
  EXPECT_EQ(server->Connections().at(0).at(1), Request(0, Le32(256), u"LPT1:"));
}

// --- The handshake ------------------------------------------------------------------------

struct EchoCase {
  const char* name;
  std::string (*answer)(const std::string& echo);
  const char* logged;
};

class Handshakes : public MaintenanceCall, public ::testing::WithParamInterface<EchoCase> {};

TEST_P(Handshakes, ThatFailEndTheCallBeforeAnyRequest) {
  PeerTestServer* server = ServerStart(0, [](PeerTestServer& s) { s.EchoAnswerSet(GetParam().answer); });
  if (!server) GTEST_SKIP() << skipReason_;
  EXPECT_FALSE(exports_.ejectPaper(printer_, &reply_));
  // Only the echo arrived, so no request follows a failed handshake.
  EXPECT_EQ(server->Connections().at(0), std::vector<std::string>{kEchoRequest});
  const auto lines = LogLines();
  const auto failure = std::find(lines.begin(), lines.end(), GetParam().logged);
  ASSERT_NE(failure, lines.end()) << LogText();
  ASSERT_NE(failure + 1, lines.end());
  // CallOverSocket's failure line follows the handshake's directly, with nothing logged between
  // them.
  EXPECT_EQ(failure[1], "Error Can't Connect");
  EXPECT_EQ(ReplyBytesCopied(), std::string(sizeof reply_, '\xCC'));
}

// NotSwapped sends the echo request back unchanged, so its magic values are a request's and it is
// no valid reply. Short stops at 51 bytes, one short of the header.
INSTANTIATE_TEST_SUITE_P(Failures, Handshakes,
                         ::testing::Values(EchoCase{"Closed", [](const std::string&) { return std::string(); },
                                                    "PeerWorkerThread WSAGetOverlappedResult False\n"},
                                           EchoCase{"Short", [](const std::string& e) { return ReplyBytes(e, "").substr(0, 51); },
                                                    "PeerWorkerThread WSAGetOverlappedResult False\n"},
                                           EchoCase{"NotSwapped", [](const std::string& e) { return e; }, "Packet Magic Error\n"},
                                           EchoCase{"LengthBelowHeader",
                                                    [](const std::string& e) {
                                                      std::string reply = ReplyBytes(e, "");
                                                      // 51 is one below the header size, so the length
                                                      // field is refused even though all 52 bytes arrived.
                                                      reply[12] = 51;
                                                      return reply;
                                                    },
                                                    "Packet Magic Error\n"}),
                         [](const ::testing::TestParamInfo<EchoCase>& param) { return std::string(param.param.name); });

// --- Refused before any connection --------------------------------------------------------

TEST_F(MaintenanceCall, APortNameOfFifteenCharactersFitsAndSixteenAreRefused) {
  // Fifteen units plus a zero fit the 16-unit field; sixteen units are refused before connecting.
  QueueAdd(u"Fifteen", u"USB000000000015");
  QueueAdd(u"Sixteen", u"USB0000000000016");
  PeerTestServer* server = ServerStart();
  if (!server) GTEST_SKIP() << skipReason_;

  HANDLE fifteen = QueueOpen(u"Fifteen");
  HANDLE sixteen = QueueOpen(u"Sixteen");
  ASSERT_TRUE(fifteen && sixteen);
  EXPECT_TRUE(exports_.checkStatus(fifteen, &reply_));
  EXPECT_FALSE(exports_.checkStatus(sixteen, &reply_));
  ClosePrinter(fifteen);
  ClosePrinter(sixteen);

  const auto connections = server->Connections();
  ASSERT_EQ(connections.size(), 1u);
  // Only the fifteen-unit queue reached the server.
  EXPECT_EQ(connections[0].at(1), Request(4, "", u"USB000000000015"));
  EXPECT_TRUE(Logged("Port Name Too Long:USB0000000000016\n")) << LogText();
}

TEST_F(MaintenanceCall, NoSocketLibraryNoQueueOrNoReplyBufferFailBeforeConnecting) {
  PeerTestServer* server = ServerStart();
  if (!server) GTEST_SKIP() << skipReason_;

  // This platform hook makes the library's start fail, so the call ends before the queue is read.
  KeloPlatformSetSocketsReady(FALSE);
  EXPECT_FALSE(exports_.fwUpdate(printer_, &reply_));
  KeloPlatformSetSocketsReady(TRUE);
  EXPECT_TRUE(Logged("Can't Initialize WinSock")) << LogText();

  HANDLE closed = QueueOpen(u"Shop Label");
  ClosePrinter(closed);
  // A closed handle and a null handle both fail when the queue's record is read.
  EXPECT_FALSE(exports_.fwUpdate(closed, &reply_));
  EXPECT_FALSE(exports_.fwUpdate(nullptr, &reply_));
  EXPECT_TRUE(Logged("Error GetPrinterData")) << LogText();

  // A null reply is refused without any connection.
  EXPECT_FALSE(exports_.getPrinterStatus(printer_, nullptr));

  EXPECT_TRUE(server->Connections().empty());
  EXPECT_EQ(ReplyBytesCopied(), std::string(sizeof reply_, '\xCC'));
}

// --- The log and concurrent calls ---------------------------------------------------------

TEST_F(MaintenanceCall, TheLogGoesToTheDebuggerOnlyWithTheStamp) {
  PeerTestServer* server = ServerStart();
  if (!server) GTEST_SKIP() << skipReason_;
  ASSERT_TRUE(exports_.changeCartridge(printer_, 1, &reply_));
  const auto lines = LogLines();  // checks the stamp of each
  // The two lines must be adjacent: RemoteCall's port line, then PacketExchange's, where 00000024
  // is the 36-byte reply capacity.
  const std::vector<std::string> expected = {"-GetStatus Port:USB002 Command = 3", "SendPacket RecvLen:00000024 USB002\n"};
  EXPECT_TRUE(std::search(lines.begin(), lines.end(), expected.begin(), expected.end()) != lines.end()) << LogText();
  std::error_code error;
  // The log goes to the debugger only; no file appears under C:\temp on the host.
  EXPECT_FALSE(std::filesystem::exists(HostPath("C:\\temp"), error));
}

TEST_F(MaintenanceCall, CallsFromSeveralThreadsEachGetTheirOwnReply) {
  // The reply tells the request's command and payload back in QueueCount and InkRemaining.
  PeerTestServer* server = ServerStart(0, [](PeerTestServer& s) {
    s.RequestAnswerSet([](const std::string& request) {
      PrinterStatusRecord record{};
      // Byte 8 is the command, 2 for head cleaning. Byte 52 is the payload's low byte, at most 34
      // here, so one byte holds it.
      record.QueueCount = static_cast<uint8_t>(request[8]);
      record.InkRemaining = request.size() > 52 ? static_cast<uint8_t>(request[52]) : 99;
      return ReplyBytes(request, StatusReplyBytes(1, record));
    });
  });
  if (!server) GTEST_SKIP() << skipReason_;

  constexpr int kThreads = 4, kCalls = 5;
  std::array<int, kThreads> good{};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kCalls; ++i) {
        StatusReply reply{};
        const bool ok = exports_.prnHeadClening(printer_, 10 * t + i, &reply);
        // A reply counts only when it tells back this thread's own payload, so a reply that
        // crossed to another thread would show.
        if (ok && reply.Status.QueueCount == 2 && reply.Status.InkRemaining == static_cast<DWORD>(10 * t + i)) ++good[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(good[t], kCalls) << "thread " << t;
  // Each call opens its own connection: 4 threads times 5 calls gives 20.
  EXPECT_EQ(server->Connections().size(), static_cast<size_t>(kThreads * kCalls));
}

}  // namespace
}  // namespace kelo::maintclient::testing
