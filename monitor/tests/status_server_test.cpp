// The status server: a request turned into its reply, the relay to the printer of a port, and
// the listener with its connection workers over loopback.
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "device_lock.h"
#include "device_lock_fixture.h"
#include "device_lookup.h"
#include "job/page_record.h"
#include "kelosim/clock.h"
#include "loopback_client.h"
#include "monitor_log.h"
#include "monitor_state.h"
#include "monitor_test_support.h"
#include "page_queue.h"
#include "page_transfer.h"
#include "peer_request.h"
#include "status_server.h"
#include "win32_sockets.h"

namespace {

using kelo::monitor::testing::DeviceLockedPrinterTest;
using kelo::monitor::testing::PrinterMachineTest;
using kelo::sim::Fault;
using kelo::sim::FaultKind;

// What the fake relay was asked, and what it answers.
struct RelayRecord {
  int calls = 0;
  std::u16string port;
  DWORD cmd = 0;
  std::vector<BYTE> request;
  DWORD responseLength = 0;
  LONG result = PRN_CMD_SUCCESS;
};
RelayRecord relayRecord;

LONG RecordingRelay(LPCWSTR portName, DWORD cmd, const BYTE* request, DWORD requestLength, BYTE* response, DWORD responseLength) {
  ++relayRecord.calls;
  relayRecord.port = portName;
  relayRecord.cmd = cmd;
  relayRecord.request.assign(request, request + requestLength);
  relayRecord.responseLength = responseLength;
  if (relayRecord.result == PRN_CMD_SUCCESS) {
    for (DWORD i = 0; i < responseLength; ++i) response[i] = static_cast<BYTE>(0xA0 + i);
  }
  return relayRecord.result;
}

// A request as a client builds it, in a full-size buffer.
std::vector<BYTE> Request(DWORD cmd, DWORD inLen, const std::u16string& port, const std::vector<BYTE>& payload) {
  std::vector<BYTE> buffer(PEER_PACKET_MAX, 0xEE);
  PeerPacket packet{};
  packet.Magic1 = PEER_REQUEST_MAGIC1;
  packet.Magic2 = PEER_REQUEST_MAGIC2;
  packet.Cmd = cmd;
  packet.Length = static_cast<DWORD>(PEER_HEADER_SIZE + payload.size());
  packet.InLen = inLen;
  std::memcpy(packet.PortName, port.data(), std::min(port.size(), std::size_t{PEER_PORT_NAME_CHARS}) * 2);
  std::memcpy(buffer.data(), &packet, sizeof packet);
  if (!payload.empty()) std::memcpy(buffer.data() + PEER_HEADER_SIZE, payload.data(), payload.size());
  return buffer;
}

PeerPacket HeaderOf(const std::vector<BYTE>& buffer) {
  PeerPacket packet;
  std::memcpy(&packet, buffer.data(), sizeof packet);
  return packet;
}

LONG ResultOf(const std::vector<BYTE>& buffer) {
  LONG result;
  std::memcpy(&result, buffer.data() + PEER_HEADER_SIZE, sizeof result);
  return result;
}

class PeerRequests : public kelo::testing::MachineTest {
 protected:
  void SetUp() override {
    kelo::testing::MachineTest::SetUp();
    relayRecord = RelayRecord{};
  }
  DWORD Answer(std::vector<BYTE>& buffer, DWORD received, BOOL pastHandshake = TRUE) {
    return PeerRequestAnswer(buffer.data(), received, &pastHandshake, RecordingRelay);
  }
};

TEST_F(PeerRequests, TheFirstRequestIsAnsweredAsAnEchoAndNotRelayed) {
  std::vector<BYTE> buffer = Request(CMD_PRN_HEAD_CLENING, 36, u"USB001", {1, 0, 0, 0});
  BOOL pastHandshake = FALSE;
  ASSERT_EQ(PeerRequestAnswer(buffer.data(), 56, &pastHandshake, RecordingRelay), DWORD{PEER_HEADER_SIZE});
  EXPECT_TRUE(pastHandshake);
  EXPECT_EQ(relayRecord.calls, 0);
  const PeerPacket reply = HeaderOf(buffer);
  EXPECT_EQ(reply.Magic1, 0x5F5F5F5Fu);
  EXPECT_EQ(reply.Magic2, 0xF5F5F5F5u);
  EXPECT_EQ(reply.Cmd, 0u);
  EXPECT_EQ(reply.Length, 52u);
  EXPECT_EQ(reply.InLen, 36u);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(reply.PortName)), u"USB001");
}

TEST_F(PeerRequests, ARelayedRequestGetsTheResultAndTheResponseBytes) {
  const std::vector<BYTE> payload = {3, 0, 0, 0};
  std::vector<BYTE> buffer = Request(CMD_CHANGE_CARTRIDGE, 36, u"USB003", payload);
  ASSERT_EQ(Answer(buffer, 56), 52u + 36u);
  EXPECT_EQ(relayRecord.calls, 1);
  EXPECT_EQ(relayRecord.port, u"USB003");
  EXPECT_EQ(relayRecord.cmd, static_cast<DWORD>(CMD_CHANGE_CARTRIDGE));
  EXPECT_EQ(relayRecord.request, payload);
  EXPECT_EQ(relayRecord.responseLength, 32u);
  const PeerPacket reply = HeaderOf(buffer);
  EXPECT_EQ(reply.Magic1, 0x5F5F5F5Fu);
  EXPECT_EQ(reply.Cmd, static_cast<DWORD>(CMD_CHANGE_CARTRIDGE));
  EXPECT_EQ(reply.Length, 88u);
  EXPECT_EQ(ResultOf(buffer), PRN_CMD_SUCCESS);
  for (DWORD i = 0; i < 32; ++i) ASSERT_EQ(buffer[56 + i], 0xA0 + i) << i;
}

TEST_F(PeerRequests, AFailedExchangeCarriesZerosNotTheRequestsBytes) {
  relayRecord.result = PRN_CMD_READ_FAILED;
  std::vector<BYTE> payload(40, 0x77);
  std::vector<BYTE> buffer = Request(CMD_CHECK_STATUS, 36, u"USB001", payload);
  ASSERT_EQ(Answer(buffer, 52 + 40), 88u);
  EXPECT_EQ(ResultOf(buffer), PRN_CMD_READ_FAILED);
  for (DWORD i = 56; i < 88; ++i) ASSERT_EQ(buffer[i], 0) << i;
}

struct InLenCase {
  DWORD inLen;
  DWORD relayedLength;  // response length the exchange is asked for
  DWORD replyLength;
};

class PeerReplyLengths : public PeerRequests, public ::testing::WithParamInterface<InLenCase> {};

// An InLen no printer answer can fill gets the result alone: -5 comes from the exchange itself.
TEST_P(PeerReplyLengths, RepliesCarryOnlyWhatAPrinterCanSend) {
  std::vector<BYTE> buffer = Request(CMD_CHECK_STATUS, GetParam().inLen, u"USB001", {});
  relayRecord.result = GetParam().relayedLength > DEVICE_PAYLOAD_MAX ? PRN_CMD_RESPONSE_TOO_LONG : PRN_CMD_SUCCESS;
  ASSERT_EQ(Answer(buffer, 52), GetParam().replyLength);
  EXPECT_EQ(relayRecord.responseLength, GetParam().relayedLength);
  EXPECT_EQ(HeaderOf(buffer).Length, GetParam().replyLength);
  EXPECT_EQ(HeaderOf(buffer).InLen, GetParam().inLen);
}

INSTANTIATE_TEST_SUITE_P(InLen, PeerReplyLengths,
                         ::testing::Values(InLenCase{4, 0, 56}, InLenCase{36, 32, 88}, InLenCase{116, 112, 168}, InLenCase{117, 113, 56},
                                           InLenCase{0, 113, 56}, InLenCase{3, 113, 56}, InLenCase{4044, 113, 56},
                                           InLenCase{0xFFFFFFFF, 113, 56}));

struct MalformedCase {
  const char* name;
  DWORD received;
  DWORD magic1;
  DWORD length;
};

class MalformedRequests : public PeerRequests, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedRequests, EndTheConnectionWithoutAReply) {
  std::vector<BYTE> buffer = Request(CMD_CHECK_STATUS, 36, u"USB001", std::vector<BYTE>(8, 1));
  PeerPacket packet = HeaderOf(buffer);
  packet.Magic1 = GetParam().magic1;
  packet.Length = GetParam().length;
  std::memcpy(buffer.data(), &packet, sizeof packet);
  for (BOOL pastHandshake : {FALSE, TRUE}) {
    EXPECT_EQ(Answer(buffer, GetParam().received, pastHandshake), 0u);
  }
  EXPECT_EQ(relayRecord.calls, 0);
}

INSTANTIATE_TEST_SUITE_P(Requests, MalformedRequests,
                         ::testing::Values(MalformedCase{"NothingArrived", 0, PEER_REQUEST_MAGIC1, 60},
                                           MalformedCase{"OneByteShort", 51, PEER_REQUEST_MAGIC1, 51},
                                           MalformedCase{"ReplyMagic", 60, PEER_REPLY_MAGIC1, 60},
                                           MalformedCase{"LengthBelowHeader", 60, PEER_REQUEST_MAGIC1, 51},
                                           MalformedCase{"LengthBeyondWhatArrived", 60, PEER_REQUEST_MAGIC1, 61},
                                           MalformedCase{"LengthOfTheWholeBuffer", 60, PEER_REQUEST_MAGIC1, PEER_PACKET_MAX}),
                         [](const ::testing::TestParamInfo<MalformedCase>& param) { return std::string(param.param.name); });

TEST_F(PeerRequests, APortNameWithoutItsEndIsReadOnlyAsFarAsItsField) {
  std::vector<BYTE> buffer = Request(CMD_CHECK_STATUS, 36, u"USB0123456789ABCDEF", {});
  ASSERT_EQ(Answer(buffer, 52), 88u);
  EXPECT_EQ(relayRecord.port, u"USB0123456789AB");
}

struct CommandCase {
  DWORD cmd;
  bool relayed;
};

class PeerCommands : public PeerRequests, public ::testing::WithParamInterface<CommandCase> {};

// Only the maintenance client's commands reach the printer; the page and document commands and
// unknown codes get the refusal a request too long for a packet gets, with zero response bytes.
TEST_P(PeerCommands, OnlyTheMaintenanceCommandsAreRelayed) {
  std::vector<BYTE> buffer = Request(GetParam().cmd, 36, u"USB001", {0, 1, 0, 0});
  ASSERT_EQ(Answer(buffer, 56), 88u);
  EXPECT_EQ(relayRecord.calls, GetParam().relayed ? 1 : 0);
  EXPECT_EQ(HeaderOf(buffer).Cmd, GetParam().cmd);
  EXPECT_EQ(ResultOf(buffer), GetParam().relayed ? PRN_CMD_SUCCESS : -6);
  if (!GetParam().relayed) {
    for (DWORD i = 56; i < 88; ++i) ASSERT_EQ(buffer[i], 0) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Codes, PeerCommands,
                         ::testing::Values(CommandCase{0, true}, CommandCase{1, false}, CommandCase{2, true}, CommandCase{3, true},
                                           CommandCase{4, true}, CommandCase{5, true}, CommandCase{6, true}, CommandCase{7, false},
                                           CommandCase{8, false}, CommandCase{9, false}, CommandCase{0x80000000u, false},
                                           CommandCase{0xFFFFFFFFu, false}));

// The real relay against virtual printers.
class PeerRelay : public DeviceLockedPrinterTest {
 protected:
  kelo::sim::ManualClock clock_;  // for printers that must hold what they receive
};

TEST_F(PeerRelay, PayloadsBeyondAPacketFailWithoutAnExchange) {
  kelo::sim::VirtualPrinter* printer = PrinterPlug(1, "SIM001");
  ASSERT_TRUE(printer);
  std::string error;
  // Armed for the next exchange: still there afterwards if none took place.
  ASSERT_TRUE(printer->faults().SetForNext(1, Fault{FaultKind::kBadEcho, std::nullopt}, &error)) << error;
  std::vector<BYTE> request(113, 0);
  BYTE response[113];
  EXPECT_EQ(PeerRelayToPrinter(u"USB001", CMD_PRN_HEAD_CLENING, request.data(), 113, response, 32), PRN_CMD_REQUEST_TOO_LONG);
  EXPECT_EQ(PeerRelayToPrinter(u"USB001", CMD_CHECK_STATUS, nullptr, 0, response, 113), PRN_CMD_RESPONSE_TOO_LONG);
  EXPECT_EQ(printer->faults().Describe().size(), 1u);
}

TEST_F(PeerRelay, APortWithoutTheMakersPrinterGivesNoDevice) {
  ASSERT_TRUE(PrinterPlug(1, "SIM001", "Other Maker RX-1"));
  BYTE response[32];
  EXPECT_EQ(PeerRelayToPrinter(u"USB001", CMD_CHECK_STATUS, nullptr, 0, response, 32), PRN_CMD_NO_DEVICE);
  EXPECT_EQ(PeerRelayToPrinter(u"USB009", CMD_CHECK_STATUS, nullptr, 0, response, 32), PRN_CMD_NO_DEVICE);
}

LONG PagesWaiting() {
  EnterCriticalSection(&g_monitor.pageTurnLock);
  const LONG waiting = g_monitor.pagesWaiting;
  LeaveCriticalSection(&g_monitor.pageTurnLock);
  return waiting;
}

// Status requests that wait for the device while a page waits for it too come after the page:
// the page's status exchange and its data take the device first, then each request. The test
// holds the device lock as an exchange under way would, so that requests and page all wait
// for it.
TEST_F(PeerRelay, AWaitingPageGoesBeforeWaitingStatusRequests) {
  kelo::sim::VirtualPrinter* printer = PrinterPlug(1, "SIM001", kelo::monitor::testing::kMakerDescription, {}, &clock_);
  ASSERT_TRUE(printer);
  PortContext port{};
  port.device = OpenPrinterDevice(u"USB001");
  ASSERT_NE(port.device, INVALID_HANDLE_VALUE);
  port.ioEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  PageHeader header;
  ASSERT_TRUE(PageHeaderInit(&header, 16, 8));
  BYTE headerBytes[PAGE_HEADER_SIZE];
  PageHeaderEncode(&header, headerBytes);
  PageNode* page = PageNodeCreate(&port, headerBytes, header.DataLength);
  ASSERT_TRUE(page);
  std::memset(PageNodeBytes(page) + PAGE_HEADER_SIZE, 0x33, header.DataLength);

  DeviceLockTake();
  // The order of the turns at the device, seen from the host: the virtual printer serves each
  // connection on a thread of its own, so its answers alone cannot show it.
  static std::vector<BOOL> turns;
  turns.clear();
  g_monitor.deviceTurnTaken = [](BOOL afterPages) { turns.push_back(afterPages); };
  constexpr int kRequests = 7;  // with the page's own, as many hosts as the printer serves at once
  std::vector<LONG> results(kRequests, 0);
  std::vector<PrinterStatusRecord> answers(kRequests);
  std::vector<std::thread> requests;
  for (int i = 0; i < kRequests; ++i) {
    requests.emplace_back([&, i] {
      const DWORD argument = 256;
      results[i] = PeerRelayToPrinter(u"USB001", CMD_GET_PRN_STATUS, reinterpret_cast<const BYTE*>(&argument), 4,
                                      reinterpret_cast<BYTE*>(&answers[i]), sizeof answers[i]);
    });
  }
  // Every request has the device open and heads for the lock before the page does.
  EXPECT_TRUE(kelo::testing::WaitForCondition([&] { return printer->deviceCounters().openHosts.load() == 1 + kRequests; }));
  LONG sent = 0;
  std::thread sender([&] { sent = PageTransfer(&port, page); });
  EXPECT_TRUE(kelo::testing::WaitForCondition([] { return PagesWaiting() == 1; }));
  DeviceLockRelease();
  sender.join();
  for (std::thread& request : requests) request.join();

  g_monitor.deviceTurnTaken = nullptr;

  EXPECT_EQ(sent, 1);
  EXPECT_EQ(printer->printer().Snapshot().pagesReceived, 1u);
  for (int i = 0; i < kRequests; ++i) EXPECT_EQ(results[i], PRN_CMD_SUCCESS) << i;
  // The page's status exchange and its data, then every request.
  std::vector<BOOL> expected = {FALSE, FALSE};
  expected.insert(expected.end(), kRequests, TRUE);
  EXPECT_EQ(turns, expected);
  EXPECT_EQ(PagesWaiting(), 0);
  PageNodeFree(page);
  CloseHandle(port.ioEvent);
  CloseHandle(port.device);
}

// The listener and its workers, run in this process on the test's own monitor state.
class StatusServer : public PrinterMachineTest {
 protected:
  void SetUp() override {
    PrinterMachineTest::SetUp();
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &socketLibrary_), 0);
    InitializeCriticalSection(&g_monitor.clientLock);
    g_monitor.allClientsGone = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    g_monitor.stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_monitor.peerIdleLimitMs = STATUS_PEER_IDLE_MS;
    ASSERT_TRUE(DeviceLockCreate());
    MonitorLogOpen();
  }
  void TearDown() override {
    if (listener_) ListenerStop();
    MonitorLogClose();
    CloseHandle(g_monitor.allClientsGone);
    CloseHandle(g_monitor.stopEvent);
    DeviceLockClose();
    // As MyShutdown: the last worker lets go of the lock after setting the event.
    EnterCriticalSection(&g_monitor.clientLock);
    LeaveCriticalSection(&g_monitor.clientLock);
    DeleteCriticalSection(&g_monitor.clientLock);
    g_monitor = MonitorState{};
    WSACleanup();
    PrinterMachineTest::TearDown();
  }

  void ListenerStart() { listener_ = CreateThread(nullptr, 0, StatusListenerThread, nullptr, 0, nullptr); }
  // Stops the server as MyShutdown does; whether the listener ended within 10 s.
  bool ListenerStop() {
    SetEvent(g_monitor.stopEvent);
    const bool ended = WaitForSingleObject(listener_, 10000) == WAIT_OBJECT_0;
    if (ended) CloseHandle(listener_), listener_ = nullptr;
    return ended;
  }
  LONG ClientCount() {
    EnterCriticalSection(&g_monitor.clientLock);
    const LONG count = g_monitor.clientCount;
    LeaveCriticalSection(&g_monitor.clientLock);
    return count;
  }

  // The port the listener bound, from its log line (waiting up to 10 s); 0 when none came.
  u_short ListeningPort() {
    for (int attempt = 0; attempt < 1000; ++attempt) {
      for (const std::string& text : debug_.Texts()) {
        unsigned port = 0;
        const std::size_t at = text.find("Port No:");
        if (at != std::string::npos && std::sscanf(text.c_str() + at, "Port No:%x", &port) == 1) return static_cast<u_short>(port);
      }
      Sleep(10);
    }
    return 0;
  }
  // Connects to the listener once it listens.
  SOCKET ConnectToListener() {
    const u_short port = ListeningPort();
    if (port == 0) return INVALID_SOCKET;
    for (int attempt = 0; attempt < 1000; ++attempt) {
      SOCKET s = kelo::monitor::testing::LoopbackConnect(port);
      if (s != INVALID_SOCKET) return s;
      Sleep(10);
    }
    return INVALID_SOCKET;
  }
  // Sends the request and receives one reply; its bytes, empty when the server closed.
  static std::vector<BYTE> Exchange(SOCKET s, std::vector<BYTE> request, DWORD length) {
    WSABUF out{length, reinterpret_cast<char*>(request.data())};
    DWORD count = 0, flags = 0;
    if (WSASend(s, &out, 1, &count, 0, nullptr, nullptr) != 0 || count != length) return {};
    std::vector<BYTE> reply(PEER_PACKET_MAX);
    WSABUF in{PEER_PACKET_MAX, reinterpret_cast<char*>(reply.data())};
    if (WSARecv(s, &in, 1, &count, &flags, nullptr, nullptr) != 0) return {};
    reply.resize(count);
    return reply;
  }

  kelo::testing::DebugCapture debug_;
  WSADATA socketLibrary_{};
  HANDLE listener_ = nullptr;
};

TEST_F(StatusServer, WithTheFirstPortTakenItListensOnTheNextAndRelaysAfterTheEcho) {
  kelo::sim::VirtualPrinter* printer = PrinterPlug(2, "SIM002");
  ASSERT_TRUE(printer);
  SOCKET squatter = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  SOCKADDR_IN first{};
  first.sin_family = AF_INET;
  first.sin_port = htons(STATUS_PORT_FIRST);
  first.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(squatter, reinterpret_cast<sockaddr*>(&first), sizeof first) != 0) GTEST_SKIP() << "port 0xF800 is in use here";
  ListenerStart();
  SOCKET client = ConnectToListener();
  ASSERT_NE(client, INVALID_SOCKET);
  // Another port of the range (the second, unless other programs hold more of them).
  EXPECT_GE(ListeningPort(), STATUS_PORT_FIRST + STATUS_PORT_STEP);
  EXPECT_EQ((ListeningPort() - STATUS_PORT_FIRST) % STATUS_PORT_STEP, 0);
  EXPECT_EQ(kelo::monitor::testing::LoopbackConnect(STATUS_PORT_FIRST), INVALID_SOCKET);

  // The handshake's command is never sent to the printer.
  std::vector<BYTE> echo = Exchange(client, Request(CMD_PRN_HEAD_CLENING, 0, u"USB002", {}), 52);
  ASSERT_EQ(echo.size(), 52u);
  EXPECT_EQ(HeaderOf(echo).Cmd, 0u);
  const DWORD argument = 256;
  std::vector<BYTE> payload(4);
  std::memcpy(payload.data(), &argument, 4);
  std::vector<BYTE> reply = Exchange(client, Request(CMD_GET_PRN_STATUS, 36, u"USB002", payload), 56);
  ASSERT_EQ(reply.size(), 88u);
  EXPECT_EQ(ResultOf(reply), PRN_CMD_SUCCESS);
  PrinterStatusRecord status;
  std::memcpy(&status, reply.data() + 56, sizeof status);
  EXPECT_EQ(status.PrintStatus, PRINT_STATUS_IDLE);
  EXPECT_EQ(printer->printer().Snapshot().lastStatusArgument, 256u);
  EXPECT_EQ(printer->printer().Snapshot().status.inkRemaining, status.InkRemaining);
  EXPECT_EQ(ClientCount(), 1);
  closesocket(client);
  closesocket(squatter);
}

TEST_F(StatusServer, AClientThatConnectsAndLeavesIsNotCountedAfterwards) {
  ListenerStart();
  SOCKET client = ConnectToListener();
  ASSERT_NE(client, INVALID_SOCKET);
  closesocket(client);
  // The worker sees 0 bytes and ends; the count goes back to 0 and the event is set again.
  EXPECT_EQ(WaitForSingleObject(g_monitor.allClientsGone, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(ClientCount(), 0);
}

TEST_F(StatusServer, ShutdownEndsEveryWorkerWhileClientsAreConnected) {
  ListenerStart();
  std::vector<SOCKET> clients;
  for (int i = 0; i < 8; ++i) {
    SOCKET client = ConnectToListener();
    ASSERT_NE(client, INVALID_SOCKET);
    clients.push_back(client);
  }
  // Every connection was handed to a worker before the shutdown.
  for (int attempt = 0; attempt < 1000 && ClientCount() < 8; ++attempt) Sleep(10);
  ASSERT_EQ(ClientCount(), 8);
  EXPECT_TRUE(ListenerStop());
  EXPECT_EQ(ClientCount(), 0);
  for (SOCKET client : clients) closesocket(client);
}

// A peer that sends the page and document commands, or codes the printer does not know, over
// and over, never reaches the printer: it sees no connection at all, and no document starts.
TEST_F(StatusServer, PageAndDocumentCommandsFromAPeerNeverReachThePrinter) {
  kelo::sim::VirtualPrinter* printer = PrinterPlug(2, "SIM002");
  ASSERT_TRUE(printer);
  ListenerStart();
  SOCKET client = ConnectToListener();
  ASSERT_NE(client, INVALID_SOCKET);
  ASSERT_EQ(Exchange(client, Request(0, 0, u"USB002", {}), 52).size(), 52u);
  for (int round = 0; round < 5; ++round) {
    for (DWORD cmd : {CMD_PRINT_PAGE, CMD_START_DOCUMENT, CMD_END_DOCUMENT, 9u, 0xFFFFFFFFu}) {
      std::vector<BYTE> reply = Exchange(client, Request(cmd, 36, u"USB002", std::vector<BYTE>(4, 0)), 56);
      ASSERT_EQ(reply.size(), 88u) << cmd;
      EXPECT_EQ(ResultOf(reply), -6) << cmd;
    }
  }
  EXPECT_EQ(printer->deviceCounters().connections.load(), 0u);
  EXPECT_EQ(printer->printer().Snapshot().documents, 0u);
  // The same connection still relays what the maintenance client sends.
  std::vector<BYTE> reply = Exchange(client, Request(CMD_CHECK_STATUS, 36, u"USB002", {}), 52);
  ASSERT_EQ(reply.size(), 88u);
  EXPECT_EQ(ResultOf(reply), PRN_CMD_SUCCESS);
  EXPECT_EQ(printer->deviceCounters().connections.load(), 1u);
  closesocket(client);
}

bool Logged(const kelo::testing::DebugCapture& debug, const std::string& start) {
  for (const std::string& text : debug.Texts()) {
    if (text.find(start) != std::string::npos) return true;
  }
  return false;
}

// Connection 33 is closed at once; the 32 before it are still answered, and once one of them
// leaves a new connection is served again.
TEST_F(StatusServer, ConnectionsBeyondTheCapAreClosedAtOnce) {
  ASSERT_EQ(STATUS_CLIENTS_MAX, 32);
  ListenerStart();
  std::vector<SOCKET> clients;
  for (int i = 0; i < 32; ++i) {
    SOCKET client = ConnectToListener();
    ASSERT_NE(client, INVALID_SOCKET);
    clients.push_back(client);
  }
  ASSERT_TRUE(kelo::testing::WaitForCondition([&] { return ClientCount() == 32; }));
  SOCKET extra = ConnectToListener();
  ASSERT_NE(extra, INVALID_SOCKET);
  EXPECT_TRUE(Exchange(extra, Request(0, 0, u"USB002", {}), 52).empty());
  EXPECT_TRUE(Logged(debug_, "Too Many Clients:32"));
  closesocket(extra);
  for (SOCKET client : clients) EXPECT_EQ(Exchange(client, Request(0, 0, u"USB002", {}), 52).size(), 52u);
  EXPECT_EQ(ClientCount(), 32);

  closesocket(clients.back());
  clients.pop_back();
  ASSERT_TRUE(kelo::testing::WaitForCondition([&] { return ClientCount() == 31; }));
  SOCKET next = ConnectToListener();
  ASSERT_NE(next, INVALID_SOCKET);
  EXPECT_EQ(Exchange(next, Request(0, 0, u"USB002", {}), 52).size(), 52u);
  closesocket(next);
  for (SOCKET client : clients) closesocket(client);
}

// A connection that sends nothing, before or after its handshake, is ended by the server.
TEST_F(StatusServer, AConnectionWithoutRequestsIsEnded) {
  g_monitor.peerIdleLimitMs = 50;
  ListenerStart();
  SOCKET silent = ConnectToListener();
  ASSERT_NE(silent, INVALID_SOCKET);
  SOCKET greeted = ConnectToListener();
  ASSERT_NE(greeted, INVALID_SOCKET);
  ASSERT_EQ(Exchange(greeted, Request(0, 0, u"USB002", {}), 52).size(), 52u);
  EXPECT_EQ(WaitForSingleObject(g_monitor.allClientsGone, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(ClientCount(), 0);
  EXPECT_TRUE(Logged(debug_, "Peer Idle Time Out:50"));
  // Both find their connection closed by the server.
  for (SOCKET client : {silent, greeted}) {
    BYTE byte = 0;
    WSABUF in{1, reinterpret_cast<char*>(&byte)};
    DWORD count = 1, flags = 0;
    const int result = WSARecv(client, &in, 1, &count, &flags, nullptr, nullptr);
    EXPECT_TRUE(result != 0 || count == 0);
    closesocket(client);
  }
}

}  // namespace
