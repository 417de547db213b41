/*
 * Implements the test host over a Unix-domain stream socket. The constructor connects to the
 * printer's socket path and leaves fd_ at -1 on any failure. Every I/O method works on that one
 * descriptor with nonblocking send or recv and poll, bounded by a deadline fixed once at the start
 * of the call. Write and ReadUpTo are the primitives: Exchange pairs them for one request and one
 * whole answer, Status checks an Exchange's head before decoding its record, and SendPage writes a
 * header packet and then raw data. The client owns the descriptor: a move hands it over, and Close
 * or the destructor releases it.
 */
#include "host_client.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kelo::sim::testing {
namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

// Milliseconds left until end, clamped at 0 so poll returns at once after the deadline rather than
// getting a negative timeout, which would wait without limit.
int MsLeft(SteadyTime end) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

SteadyTime After(int ms) { return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms); }

}  // namespace

std::vector<std::uint8_t> U32Payload(std::uint32_t value) {
  std::vector<std::uint8_t> payload(4);
  WireStoreU32(payload.data(), value);
  return payload;
}

HostClient::HostClient(const std::string& socketPath) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path that leaves no room for the terminating NUL in sun_path is not tried; fd_ stays -1 and
  // connected() is false.
  if (socketPath.size() >= sizeof address.sun_path) return;
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // A failed connect closes the new socket, so fd_ is -1 whenever the constructor did not connect.
  if (fd_ >= 0 && connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) Close();
}

HostClient::~HostClient() { Close(); }

// The moved-from client gets -1, so only one destructor closes the descriptor.
HostClient::HostClient(HostClient&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

bool HostClient::Write(std::span<const std::uint8_t> bytes) {
  // One deadline covers the whole write, however many partial sends it takes.
  SteadyTime end = After(kSoonMs);
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    // MSG_NOSIGNAL turns a closed peer into an error here instead of a SIGPIPE. EAGAIN and EINTR
    // instead wait until the socket is writable again.
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    pollfd pfd{fd_, POLLOUT, 0};
    if (poll(&pfd, 1, MsLeft(end)) <= 0) return false;
  }
  return true;
}

HostClient::Read HostClient::ReadUpTo(std::size_t count, int boundMs) {
  Read result;
  SteadyTime end = After(boundMs);
  // The count is capped at 128 because the result buffer holds one packet.
  count = std::min(count, kPacketSize);
  while (result.count < count) {
    pollfd pfd{fd_, POLLIN, 0};
    // On timeout or poll error, the loop stops and returns what arrived so far, with closed left
    // false.
    if (poll(&pfd, 1, MsLeft(end)) <= 0) break;
    ssize_t n = recv(fd_, result.bytes.data() + result.count, count - result.count, MSG_DONTWAIT);
    // recv returning 0 means the printer closed the connection; any error other than EAGAIN or
    // EINTR is treated the same way.
    if (n > 0) {
      result.count += static_cast<std::size_t>(n);
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      result.closed = true;
      break;
    }
  }
  return result;
}

std::optional<PacketBytes> HostClient::Exchange(std::uint32_t cmd, std::span<const std::uint8_t> payload) {
  PacketBytes request = RequestEncode(cmd, payload);
  if (!Write(request)) return std::nullopt;
  Read answer = ReadPacket();
  // A short read, whether from a timeout or a close, gives nothing.
  if (answer.count != kPacketSize) return std::nullopt;
  return answer.bytes;
}

std::optional<PrinterStatusRecord> HostClient::Status(std::uint32_t argument) {
  std::optional<PacketBytes> answer = Exchange(Command::kGetPrnStatus, U32Payload(argument));
  if (!answer) return std::nullopt;
  PacketHead head = PacketHeadDecode(answer->data());
  // Only an answer with both magic values, echoed command 0 and pLen 48 is decoded.
  if (head.magic1 != kMagic1 || head.magic2 != kMagic2 || head.cmd != 0 || head.pLen != 48) return std::nullopt;
  return StatusRecordDecode(answer->data() + kPacketHeadSize);
}

bool HostClient::SendPage(const PageHeader& header, std::span<const std::uint8_t> data) {
  PacketBytes bytes = PageHeaderEncode(header);
  // The data is written only if the header went out whole.
  return Write(bytes) && Write(data);
}

bool HostClient::WaitClosed(int boundMs) {
  SteadyTime end = After(boundMs);
  for (;;) {
    pollfd pfd{fd_, POLLIN, 0};
    if (poll(&pfd, 1, MsLeft(end)) <= 0) return false;
    std::uint8_t sink[4096];
    ssize_t n = recv(fd_, sink, sizeof sink, MSG_DONTWAIT);
    // Bytes that arrive are thrown away; only end of stream or a hard error counts as closed, and
    // a wait that times out returns false.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return true;
  }
}

void HostClient::Close() {
  // fd_ is set to -1, so a second call does nothing.
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

}  // namespace kelo::sim::testing
