// A stand-in for the language monitor's status server in the maintenance client's tests: it
// listens on one status port of the test machine's 127.0.0.1, answers the echo and each request as the test
// says, and keeps every packet it received. Plus the helpers that keep the status ports to
// the test: a port that refuses, and a network namespace of the test's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "protocol/peer_packet.h"

namespace kelo::maintclient::testing {

inline constexpr int kStatusPortCount = 16;

// Status port k: 0xF800 + 16 k.
constexpr uint16_t StatusPort(int k) { return static_cast<uint16_t>(0xF800 + 16 * k); }

// Moves the calling thread, and what it starts later, into a network namespace of its own
// with the loopback interface up, once per process, so that no other program's status server
// or client meets the test's. False when the machine does not allow it; the test then shares
// the machine's loopback.
bool LoopbackNamespaceEnter();

// The bytes of a reply to `request` as the monitor builds it: the reply's magic values, the
// request's command, InLen and port name, length 52 + the payload's size, then the payload.
std::string ReplyBytes(const std::string& request, const std::string& payload);
// A StatusReply's 36 bytes.
std::string StatusReplyBytes(int32_t comStatus, const PrinterStatusRecord& record);
// The port name of a request, up to its terminating zero.
std::u16string RequestPortName(const std::string& request);

// A socket bound to a status port that does not listen: connections to the port are refused,
// and no other program can listen there while it lives.
class RefusingPort {
 public:
  RefusingPort() = default;
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  bool Bind(uint16_t port);

 private:
  int fd_ = -1;
};

class PeerTestServer {
 public:
  // The bytes to send for a received packet; an empty answer closes the connection instead.
  using Answer = std::function<std::string(const std::string& packet)>;

  PeerTestServer();
  ~PeerTestServer();
  PeerTestServer(const PeerTestServer&) = delete;
  PeerTestServer& operator=(const PeerTestServer&) = delete;

  // Listens on the machine's 127.0.0.1 at `port` (its host address, taken when called, so
  // after the test's machine root is set); false when the port cannot be had.
  bool Start(uint16_t port);

  // How the first packet of a connection is answered (the monitor's echo by default) and how
  // every later one is (a StatusReply with ComStatus 1 and a zero record by default). Set
  // before Start.
  void EchoAnswerSet(Answer answer) { echoAnswer_ = std::move(answer); }
  void RequestAnswerSet(Answer answer) { requestAnswer_ = std::move(answer); }
  // Leaves the packets of a connection from the `first`-th on (0 the echo) unanswered while
  // keeping the connection open, as a monitor that hangs would. Set before Start.
  void UnansweredFromSet(size_t first) { unansweredFrom_ = first; }

  // The packets each connection brought, in order, connections in the order they came.
  std::vector<std::vector<std::string>> Connections() const;

 private:
  void Run();
  void Serve(int connection);
  // One receive of at most 4096 bytes; false when the peer left or the server stops.
  bool PacketReceive(int connection, std::string* packet);

  Answer echoAnswer_;
  Answer requestAnswer_;
  size_t unansweredFrom_ = SIZE_MAX;
  int listener_ = -1;
  int stopPipe_[2] = {-1, -1};
  std::thread thread_;
  mutable std::mutex lock_;
  std::vector<std::vector<std::string>> connections_;
};

}  // namespace kelo::maintclient::testing
