/*
 * Serves the status protocol on loopback ports for the tests. Each PeerTestServer accepts one
 * connection at a time on its own thread and records every packet it reads. It answers the first
 * packet with an echo and later packets with a status reply, and stays silent from a set index on.
 * RefusingPort holds a port that refuses connections. The stop pipe, written by the destructor,
 * wakes every blocking poll so the thread can be joined.
 */
#include "peer_test_server.h"

#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "kelo_platform.h"

namespace kelo::maintclient::testing {
namespace {

constexpr size_t kHeaderSize = 52;
constexpr size_t kPacketMax = 4096;

// Writes little-endian: 0x01020304 at offset 12 becomes bytes 04 03 02 01; the string must already
// reach offset + 4.
void U32Put(std::string* bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*bytes)[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint32_t U32At(const std::string& bytes, size_t offset) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[offset + i]);
  return value;
}

// The host address of the test machine's 127.0.0.1, where its programs look for the server.
sockaddr_in LoopbackAddress(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = KeloPlatformGetLoopbackAddress();
  return address;
}

// A new network namespace starts with lo down; this reads its flags and adds IFF_UP, true only
// when both ioctls succeed.
bool LoopbackUp() {
  const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  bool up = ioctl(probe, SIOCGIFFLAGS, &request) == 0;
  request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
  up = up && ioctl(probe, SIOCSIFFLAGS, &request) == 0;
  close(probe);
  return up;
}

// The original namespace is opened first so it can be rejoined if lo cannot be raised; false
// leaves the test in the shared namespace.
bool NamespaceEnter() {
  const int original = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
  if (original < 0 || unshare(CLONE_NEWNET) != 0) {
    if (original >= 0) close(original);
    std::fprintf(stderr, "note: no network namespace of the test's own (%s); the status ports are shared\n", std::strerror(errno));
    return false;
  }
  const bool up = LoopbackUp();
  // A namespace without a working loopback is worse than the shared one.
  if (!up) setns(original, CLONE_NEWNET);
  close(original);
  return up;
}

}  // namespace

bool LoopbackNamespaceEnter() {
  // The static enters the namespace once per process, however many tests call this.
  static const bool entered = NamespaceEnter();
  return entered;
}

std::string ReplyBytes(const std::string& request, const std::string& payload) {
  std::string reply(kHeaderSize, '\0');
  // Bytes 20 to 51, the span RequestPortName reads, are copied back; a request shorter than the
  // header leaves them, and the fields at 8 and 16, zero.
  if (request.size() >= kHeaderSize) reply.replace(20, 32, request.substr(20, 32));
  U32Put(&reply, 0, 0x5F5F5F5F);
  U32Put(&reply, 4, 0xF5F5F5F5);
  U32Put(&reply, 8, request.size() >= kHeaderSize ? U32At(request, 8) : 0);
  // A 36-byte status payload gives a total of 52 + 36 = 88.
  U32Put(&reply, 12, static_cast<uint32_t>(kHeaderSize + payload.size()));
  U32Put(&reply, 16, request.size() >= kHeaderSize ? U32At(request, 16) : 0);
  return reply + payload;
}

std::string StatusReplyBytes(int32_t comStatus, const PrinterStatusRecord& record) {
  std::string bytes(36, '\0');
  U32Put(&bytes, 0, static_cast<uint32_t>(comStatus));
  const uint32_t fields[8] = {record.PrintStatus,  record.QueueCount,   record.PaperStatus, record.Reserved,
                              record.InkRemaining, record.MagentaLevel, record.YellowLevel, record.FreeMemory};
  for (int i = 0; i < 8; ++i) U32Put(&bytes, 4 + 4 * i, fields[i]);
  return bytes;
}

std::u16string RequestPortName(const std::string& request) {
  std::u16string name;
  // Stops at a zero unit, at byte 52 or at the request's end, so at most 16 UTF-16LE units; an odd
  // last byte is dropped.
  for (size_t offset = 20; offset + 1 < 52 && offset + 1 < request.size(); offset += 2) {
    const char16_t unit = static_cast<char16_t>(static_cast<uint8_t>(request[offset]) | (static_cast<uint8_t>(request[offset + 1]) << 8));
    if (unit == 0) break;
    name += unit;
  }
  return name;
}

RefusingPort::~RefusingPort() {
  if (fd_ >= 0) close(fd_);
}

bool RefusingPort::Bind(uint16_t port) {
  // Bound but never listening, so connecting is refused, and no other program can take the port
  // while fd_ stays open.
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = LoopbackAddress(port);
  return fd_ >= 0 && bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

PeerTestServer::PeerTestServer()
    : echoAnswer_([](const std::string& packet) {
        std::string echo = ReplyBytes(packet, "");
        // The echo differs from a plain reply only in the field at offset 8, set to zero.
        U32Put(&echo, 8, 0);
        return echo;
      }),
      requestAnswer_([](const std::string& packet) { return ReplyBytes(packet, StatusReplyBytes(1, PrinterStatusRecord{})); }) {}

PeerTestServer::~PeerTestServer() {
  if (thread_.joinable()) {
    // The byte is never read, so the pipe stays readable and ends both Run and PacketReceive.
    const char stop = 1;
    if (write(stopPipe_[1], &stop, 1) != 1) std::perror("test server stop");
    thread_.join();
  }
  for (int fd : {listener_, stopPipe_[0], stopPipe_[1]}) {
    if (fd >= 0) close(fd);
  }
}

bool PeerTestServer::Start(uint16_t port) {
  if (pipe2(stopPipe_, O_CLOEXEC) != 0) return false;
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return false;
  // An earlier test's connection in TIME_WAIT must not keep the port.
  const int on = 1;
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const sockaddr_in address = LoopbackAddress(port);
  if (bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 16) != 0) return false;
  // The thread starts last, so Run only polls a listening socket; on a false return the destructor
  // closes what was opened.
  thread_ = std::thread([this] { Run(); });
  return true;
}

std::vector<std::vector<std::string>> PeerTestServer::Connections() const {
  std::lock_guard guard(lock_);
  return connections_;
}

void PeerTestServer::Run() {
  for (;;) {
    pollfd waits[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (waits[1].revents) return;
    const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    {
      std::lock_guard guard(lock_);
      // Added before serving, so Connections() shows the connection before its first packet; later
      // clients wait in the backlog of 16.
      connections_.emplace_back();
    }
    Serve(connection);
    close(connection);
  }
}

void PeerTestServer::Serve(int connection) {
  for (size_t index = 0;; ++index) {
    std::string packet;
    if (!PacketReceive(connection, &packet)) return;
    {
      std::lock_guard guard(lock_);
      connections_.back().push_back(packet);
    }
    // Later packets are recorded but unanswered: 1 answers the handshake and leaves the status
    // request waiting; 0 leaves even the handshake unanswered.
    if (index >= unansweredFrom_) continue;
    const std::string answer = (index == 0 ? echoAnswer_ : requestAnswer_)(packet);
    // MSG_NOSIGNAL keeps a closed client from raising SIGPIPE.
    if (answer.empty() || send(connection, answer.data(), answer.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(answer.size())) return;
  }
}

bool PeerTestServer::PacketReceive(int connection, std::string* packet) {
  pollfd waits[2] = {{connection, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
  while (poll(waits, 2, -1) < 0) {
    if (errno != EINTR) return false;
  }
  if (waits[1].revents) return false;
  char buffer[kPacketMax];
  // One recv counts as one packet of at most 4096 bytes; 0 or an error ends the connection.
  const ssize_t count = recv(connection, buffer, sizeof buffer, 0);
  if (count <= 0) return false;
  packet->assign(buffer, static_cast<size_t>(count));
  return true;
}

}  // namespace kelo::maintclient::testing
