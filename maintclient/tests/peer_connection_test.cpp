// The connection's transfers are bounded: a status server that accepts but stops answering
// makes the waiting transfer fail after the connection's bound, with a log line, instead of
// holding the caller; an answer within the bound is taken as before.
#include <chrono>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "maintenance_test_support.h"
#include "peer_connection.h"

namespace kelo::maintclient::testing {
namespace {

// Far longer than any bound the tests give a connection: a call still waiting then hangs.
constexpr auto kReturnBound = std::chrono::seconds(60);

// What one exchange on a connection came to.
struct Exchange {
  BOOL handshake = FALSE;
  BOOL sent = FALSE;
  BOOL received = FALSE;
  DWORD receivedBytes = 0;
};

// Connects to the status ports with transfers bounded by `boundMs`, shakes hands and sends
// one status request, then waits for its reply, each step only when the one before went well.
Exchange ExchangeRun(DWORD boundMs) {
  Exchange exchange;
  WSADATA library;
  if (WSAStartup(MAKEWORD(2, 2), &library) != 0) return exchange;
  PeerConnection connection = {INVALID_SOCKET, CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateEventW(nullptr, FALSE, FALSE, nullptr),
                               boundMs};
  BYTE buffer[PEER_PACKET_MAX];
  if (connection.cancelEvent && connection.event && PeerSocketOpen(&connection.socket) && PeerConnect(&connection.socket)) {
    exchange.handshake = PeerHandshake(&connection, buffer, sizeof buffer);
  }
  if (exchange.handshake) {
    PeerPacket request;
    std::memset(&request, 0, sizeof request);
    request.Magic1 = PEER_REQUEST_MAGIC1;
    request.Magic2 = PEER_REQUEST_MAGIC2;
    request.Cmd = CMD_CHECK_STATUS;
    request.Length = PEER_HEADER_SIZE;
    request.InLen = sizeof(StatusReply);
    DWORD count = 0;
    exchange.sent = PeerSend(&connection, reinterpret_cast<const BYTE*>(&request), sizeof request, &count) && count == sizeof request;
  }
  if (exchange.sent) exchange.received = PeerReceive(&connection, buffer, sizeof buffer, &exchange.receivedBytes);
  if (connection.socket != INVALID_SOCKET) closesocket(connection.socket);
  for (HANDLE event : {connection.cancelEvent, connection.event}) {
    if (event) CloseHandle(event);
  }
  WSACleanup();
  return exchange;
}

class PeerConnectionBound : public StatusPortTest {
 protected:
  // Runs ExchangeRun on a thread of its own, as a page's call would block its thread; the
  // exchange, or nothing when it did not return within kReturnBound. The servers are stopped
  // before the thread is joined, so a hung exchange ends too.
  std::optional<Exchange> ExchangeWithin(DWORD boundMs) {
    std::packaged_task<Exchange()> task([boundMs] { return ExchangeRun(boundMs); });
    std::future<Exchange> result = task.get_future();
    std::thread caller(std::move(task));
    const bool returned = result.wait_for(kReturnBound) == std::future_status::ready;
    ServersStop();
    caller.join();
    return returned ? std::optional<Exchange>(result.get()) : std::nullopt;
  }

  // Whether the log holds a line that ends with `text` (the lines carry a time stamp first).
  bool Logged(const std::string& text) const {
    for (const std::string& line : debug_.Texts()) {
      if (line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0) return true;
    }
    return false;
  }
};

TEST_F(PeerConnectionBound, AReplyThatNeverComesEndsTheReceiveAfterTheBound) {
  PeerTestServer* server = ServerStart(0, [](PeerTestServer& s) { s.UnansweredFromSet(1); });
  if (!server) GTEST_SKIP() << skipReason_;
  const std::optional<Exchange> exchange = ExchangeWithin(200);
  ASSERT_TRUE(exchange.has_value()) << "the receive did not return";
  EXPECT_TRUE(exchange->handshake);
  EXPECT_TRUE(exchange->sent);
  EXPECT_FALSE(exchange->received);
  EXPECT_EQ(exchange->receivedBytes, 0u);
  EXPECT_TRUE(Logged("PeerWorkerThread Transfer Time Out:200 ms\n"));
}

TEST_F(PeerConnectionBound, AnEchoThatNeverComesFailsTheHandshakeAfterTheBound) {
  PeerTestServer* server = ServerStart(0, [](PeerTestServer& s) { s.UnansweredFromSet(0); });
  if (!server) GTEST_SKIP() << skipReason_;
  const std::optional<Exchange> exchange = ExchangeWithin(200);
  ASSERT_TRUE(exchange.has_value()) << "the handshake did not return";
  EXPECT_FALSE(exchange->handshake);
  EXPECT_FALSE(exchange->sent);
  EXPECT_TRUE(Logged("PeerWorkerThread Transfer Time Out:200 ms\n"));
}

TEST_F(PeerConnectionBound, AReplyWithinTheBoundIsTaken) {
  PeerTestServer* server = ServerStart(0);
  if (!server) GTEST_SKIP() << skipReason_;
  const std::optional<Exchange> exchange = ExchangeWithin(PEER_TRANSFER_BOUND_MS);
  ASSERT_TRUE(exchange.has_value());
  EXPECT_TRUE(exchange->handshake);
  EXPECT_TRUE(exchange->sent);
  EXPECT_TRUE(exchange->received);
  EXPECT_EQ(exchange->receivedBytes, static_cast<DWORD>(PEER_HEADER_SIZE + sizeof(StatusReply)));
  EXPECT_FALSE(Logged("PeerWorkerThread Transfer Time Out:30000 ms\n"));
}

}  // namespace
}  // namespace kelo::maintclient::testing
