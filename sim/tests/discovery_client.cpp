/*
 * Gives a test the client side of printer discovery: the search and description request texts, a
 * loopback address for the printer derived from the machine's own, a UDP socket that sends
 * searches and waits for answers, and a single TCP request and reply bounded by a total deadline.
 * Headers in a reply are looked up by exact name, as a discovery client does. Every wait uses
 * poll() with a bound, so a silent server makes a call return nothing instead of blocking.
 */
#include "discovery_client.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include "kelo_platform.h"

namespace kelo::sim::testing {
namespace {

sockaddr_in AddressOf(const std::string& address, std::uint16_t port) {
  sockaddr_in socketAddress{};
  socketAddress.sin_family = AF_INET;
  socketAddress.sin_port = htons(port);
  inet_pton(AF_INET, address.c_str(), &socketAddress.sin_addr);
  return socketAddress;
}

int RemainingMs(std::chrono::steady_clock::time_point end) {
  // Rounds up and clamps at 0, so poll() is never passed a negative time, which it would take as
  // an unlimited wait.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

const std::string kDiscoverySearch =
    "M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMAN: \"ssdp:discover\"\r\nMX: 5\r\nST: ssdp:all\r\n\r\n";

std::string DescriptionRequest(std::string_view host, std::string_view port) {
  return "GET /Printer.xml HTTP/1.1\r\nHOST: " + std::string(host) + ":" + std::string(port) +
         "\r\nDATE: Thu, 01 Jan 1970 07:19:02 GMT\r\nCONNECTION: close\r\n"
         "USER-AGENT: Linux/3.14.79+, UPnP/1.0, Portable SDK for UPnP devices/1.8.4\r\n\r\n";
}

std::string PrinterAddressOfMachine() {
  const std::uint32_t machine = ntohl(KeloPlatformGetLoopbackAddress());
  const std::uint32_t printer = (machine & 0xFF00FFFF) | 0x00020000;
  return std::to_string(printer >> 24) + "." + std::to_string((printer >> 16) & 0xFF) + "." + std::to_string((printer >> 8) & 0xFF) + "." +
         std::to_string(printer & 0xFF);
}

SearchSocket::SearchSocket() : fd_(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
  sockaddr_in own{};
  own.sin_family = AF_INET;
  own.sin_addr.s_addr = KeloPlatformGetLoopbackAddress();
  // The port stays 0, so the kernel picks a free one. A failed bind leaves fd_ empty and ok()
  // false.
  if (fd_ && bind(fd_.get(), reinterpret_cast<const sockaddr*>(&own), sizeof own) != 0) fd_.Reset();
}

bool SearchSocket::Send(const std::string& address, std::uint16_t port, std::string_view datagram) {
  const sockaddr_in to = AddressOf(address, port);
  // Reports success only when the whole datagram was sent.
  return sendto(fd_.get(), datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
         static_cast<ssize_t>(datagram.size());
}

std::optional<std::string> SearchSocket::Receive(int boundMs) {
  pollfd ready{fd_.get(), POLLIN, 0};
  if (poll(&ready, 1, boundMs) <= 0) return std::nullopt;
  char buffer[8192];
  // A datagram longer than the 8192-byte buffer is cut to its first 8192 bytes.
  const ssize_t size = recv(fd_.get(), buffer, sizeof buffer, 0);
  if (size < 0) return std::nullopt;
  return std::string(buffer, static_cast<std::size_t>(size));
}

std::optional<std::string> HttpExchange(const std::string& address, std::uint16_t port, std::string_view request, int boundMs) {
  // One deadline covers both the sending and the reading below.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
  kelo::host::UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const sockaddr_in to = AddressOf(address, port);
  if (!fd || connect(fd.get(), reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) return std::nullopt;
  std::size_t sent = 0;
  while (sent < request.size()) {
    pollfd ready{fd.get(), POLLOUT, 0};
    if (poll(&ready, 1, RemainingMs(end)) <= 0) return std::nullopt;
    const ssize_t n = send(fd.get(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    // The server may answer and stop reading before it has everything, as it does for a flood.
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;
    if (n > 0) sent += static_cast<std::size_t>(n);
  }
  std::string reply;
  for (;;) {
    pollfd ready{fd.get(), POLLIN, 0};
    // When the deadline passes before the server closes, any partial reply is discarded and
    // nothing is returned.
    if (poll(&ready, 1, RemainingMs(end)) <= 0) return std::nullopt;
    char buffer[4096];
    const ssize_t n = recv(fd.get(), buffer, sizeof buffer, 0);
    // End of stream, or a read error, ends the reply and returns what has arrived.
    if (n <= 0) return reply;
    reply.append(buffer, static_cast<std::size_t>(n));
  }
}

std::optional<std::string> HeaderValueExact(std::string_view message, std::string_view name) {
  // The leading CRLF anchors the name to the start of a header line, so neither the start line nor
  // a value that contains the name can match. The match is case-sensitive, and the first such line
  // wins.
  const std::string key = "\r\n" + std::string(name) + ":";
  const std::size_t at = message.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  std::size_t start = at + key.size();
  while (start < message.size() && message[start] == ' ') ++start;
  const std::size_t end = message.find("\r\n", start);
  return std::string(message.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

}  // namespace kelo::sim::testing
