/*
 * Plays a network printer on a loopback address. It answers SSDP discovery searches on one UDP
 * socket and serves the device description over HTTP on a TCP listener. Start checks the options
 * and binds both sockets. It reads back the HTTP port actually bound, builds the location and
 * device UUID from address and port, and then starts one thread per socket, both working on a
 * single State. The destructor wakes the shared stop descriptor and joins both threads.
 */
#include "kelosim/network_peer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

#include "kelosim/http_head.h"
#include "kelosim/socket_io.h"
#include "kelosim/ssdp_search.h"
#include "kelosim/wake_fd.h"

namespace kelo::sim {
namespace {

// Any address whose top byte is 127 counts as loopback.
constexpr std::uint32_t kLoopbackNet = 0x7F000000;
constexpr std::uint32_t kLoopbackMask = 0xFF000000;
constexpr std::size_t kLocationPathMax = 200;
constexpr std::size_t kMakerMax = 60;
constexpr int kListenBacklog = 16;

bool IsLoopback(std::uint32_t hostOrder) { return (hostOrder & kLoopbackMask) == kLoopbackNet; }

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// Dotted form of a host-order address, so 0x7F000002 gives 127.0.0.2.
std::string AddressText(std::uint32_t hostOrder) {
  return std::to_string(hostOrder >> 24) + "." + std::to_string((hostOrder >> 16) & 0xFF) + "." + std::to_string((hostOrder >> 8) & 0xFF) +
         "." + std::to_string(hostOrder & 0xFF);
}

// Printable ASCII without blanks: what a URL path and a header value may carry unescaped.
bool IsPrintableWord(std::string_view text) {
  for (char c : text) {
    if (c <= ' ' || c > '~') return false;
  }
  return true;
}

// Like IsPrintableWord, but blanks are allowed.
bool IsPrintableText(std::string_view text) {
  for (char c : text) {
    if (c < ' ' || c > '~') return false;
  }
  return true;
}

sockaddr_in SocketAddress(std::uint32_t hostOrder, std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(hostOrder);
  return address;
}

UniqueFd SocketBound(int type, const sockaddr_in& address, std::string* error) {
  // Non-blocking, so the poll loops never stall in accept or recvfrom after a spurious wake.
  UniqueFd fd(socket(AF_INET, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd) {
    *error = SystemError("socket");
    return {};
  }
  if (type == SOCK_STREAM) {
    // A restarted peer takes its port back while old connections linger.
    const int on = 1;
    setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  }
  if (bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    *error = SystemError("bind " + AddressText(ntohl(address.sin_addr.s_addr)) + ":" + std::to_string(ntohs(address.sin_port)));
    return {};
  }
  // Only the stream socket listens. The datagram socket is only bound.
  if (type == SOCK_STREAM && listen(fd.get(), kListenBacklog) != 0) {
    *error = SystemError("listen");
    return {};
  }
  return fd;
}

// Remaining time to a deadline, at least 0.
class Deadline {
 public:
  explicit Deadline(int timeoutMs) : end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs)) {}
  int RemainingMs() const {
    // Rounded up, so a deadline less than a millisecond away gives 1 and not 0, which would poll
    // without waiting.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
  }

 private:
  std::chrono::steady_clock::time_point end_;
};

}  // namespace

std::optional<std::uint32_t> LoopbackAddressParse(std::string_view text) {
  std::uint32_t address = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (text.empty() || text.front() != '.') return std::nullopt;
      text.remove_prefix(1);
    }
    std::size_t digits = 0;
    unsigned value = 0;
    // Reading stops after a fourth digit, so "1234" is refused instead of being split.
    while (digits < text.size() && digits < 4 && text[digits] >= '0' && text[digits] <= '9') {
      value = value * 10 + static_cast<unsigned>(text[digits] - '0');
      ++digits;
    }
    if (digits == 0 || digits > 3 || value > 255) return std::nullopt;
    text.remove_prefix(digits);
    address = (address << 8) | value;
  }
  if (!text.empty() || !IsLoopback(address) || address == kLoopbackNet || address == (kLoopbackNet | ~kLoopbackMask)) {
    return std::nullopt;
  }
  return address;
}

// Checks in order and reports only the first problem. error is untouched when everything passes.
bool NetworkPeerOptionsCheck(const NetworkPeerOptions& options, std::string* error) {
  if (!LoopbackAddressParse(options.address)) {
    *error = "the peer's address must be a loopback address 127.x.y.z, not '" + options.address + "'";
  } else if (!HttpNamesEqual(options.locationHeader, "LOCATION")) {
    *error = "the location header must be some letter case of LOCATION";
  } else if (options.locationPath.empty() || options.locationPath.front() != '/' || options.locationPath.size() > kLocationPathMax ||
             !IsPrintableWord(options.locationPath)) {
    *error =
        "the location path must begin with / and have at most " + std::to_string(kLocationPathMax) + " printable characters without blanks";
  } else if (options.maker.empty() || options.maker.size() > kMakerMax || !IsPrintableText(options.maker)) {
    *error = "the maker must be 1 to " + std::to_string(kMakerMax) + " printable characters";
  } else if (options.repeat < 1 || options.repeat > kMaxAnswerRepeat) {
    *error = "the answers per search must be 1 to " + std::to_string(kMaxAnswerRepeat);
  } else if (options.descriptionDelayMs < 0 || options.ioTimeoutMs < 1) {
    *error = "the description delay must not be negative and the I/O time-out must be positive";
  } else {
    return true;
  }
  return false;
}

// Owned through a unique_ptr, so its address stays fixed when ownership moves into NetworkPeer.
// Both threads work through a raw pointer to it.
struct NetworkPeer::State {
  NetworkPeerOptions options;
  std::uint32_t address = 0;
  std::uint16_t httpPort = 0;
  std::string deviceUuid;
  Logger log;
  NetworkPeerCounters counters;
  WakeFd stop;
  UniqueFd ssdpSocket;
  UniqueFd httpListener;
  std::thread ssdpThread;
  std::thread httpThread;

  // The logger is built from the options' sink.
  explicit State(const NetworkPeerOptions& peerOptions) : options(peerOptions), log(peerOptions.log) {}

  std::string Location() const { return "http://" + AddressText(address) + ":" + std::to_string(httpPort) + options.locationPath; }

  void ServeSearches();
  void AnswerDatagram(const std::uint8_t* bytes, ssize_t size, const sockaddr_in& sender);
  void ServeDescriptions();
  void ServeConnection(UniqueFd connection);
  // Sends `answer`, ends the sending side and reads what the client still sends until it
  // closes, so that closing does not reset the connection before the client has the answer.
  void AnswerAndClose(int fd, const std::string& answer);
};

void NetworkPeer::State::ServeSearches() {
  std::uint8_t buffer[kSsdpDatagramCapacity];
  pollfd fds[2] = {{ssdpSocket.get(), POLLIN, 0}, {stop.fd(), POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents != 0) return;
    sockaddr_in sender{};
    socklen_t senderSize = sizeof sender;
    // MSG_TRUNC gives the datagram's whole length, so an over-long one is told from a full one.
    const ssize_t size =
        recvfrom(ssdpSocket.get(), buffer, sizeof buffer, MSG_TRUNC | MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&sender), &senderSize);
    // A failed receive is skipped and the loop polls again.
    if (size < 0) continue;
    AnswerDatagram(buffer, size, sender);
  }
}

void NetworkPeer::State::AnswerDatagram(const std::uint8_t* bytes, ssize_t size, const sockaddr_in& sender) {
  const std::uint32_t senderAddress = ntohl(sender.sin_addr.s_addr);
  const std::string from = AddressText(senderAddress) + ":" + std::to_string(ntohs(sender.sin_port));
  // With MSG_TRUNC, a size above the buffer means the datagram was cut. It is ignored rather than
  // parsed in part.
  if (static_cast<std::size_t>(size) > kSsdpDatagramCapacity ||
      !SsdpIsDiscoverySearch(std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size)))) {
    ++counters.datagramsIgnored;
    log.Write("ignored a datagram of %zd bytes from %s", size, from.c_str());
    return;
  }
  // Searches are answered only to IPv4 loopback senders with a nonzero port.
  if (sender.sin_family != AF_INET || !IsLoopback(senderAddress) || sender.sin_port == 0) {
    ++counters.datagramsIgnored;
    log.Write("ignored a search from %s, not a loopback sender", from.c_str());
    return;
  }
  const std::string answer = SsdpAnswer({options.locationHeader, Location(), deviceUuid});
  // The same answer goes out options.repeat times, so a repeat of 3 sends three datagrams.
  for (unsigned i = 0; i < options.repeat; ++i) {
    sendto(ssdpSocket.get(), answer.data(), answer.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&sender), sizeof sender);
  }
  ++counters.searchesAnswered;
  log.Write("answered a search from %s (%u time%s)", from.c_str(), options.repeat, options.repeat == 1 ? "" : "s");
}

void NetworkPeer::State::ServeDescriptions() {
  pollfd fds[2] = {{httpListener.get(), POLLIN, 0}, {stop.fd(), POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents != 0) return;
    UniqueFd connection(accept4(httpListener.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!connection) {
      // Out of descriptors: the connection stays pending; try again a little later.
      if (errno == EMFILE || errno == ENFILE) poll(&fds[1], 1, 100);
      continue;
    }
    // Connections are served one at a time on this thread, so a slow client holds up the next one.
    ServeConnection(std::move(connection));
  }
}

void NetworkPeer::State::ServeConnection(UniqueFd connection) {
  // The connection is closed unread when connection goes out of scope.
  if (options.closeDescription) {
    ++counters.connectionsDropped;
    log.Write("closed a description connection without an answer");
    return;
  }
  std::string head;
  std::uint8_t piece[1024];
  const Deadline deadline(options.ioTimeoutMs);
  std::size_t headEnd = std::string::npos;
  // Each read is bounded by the room left, so head never exceeds kDescriptionHeadCapacity.
  while (headEnd == std::string::npos && head.size() < kDescriptionHeadCapacity) {
    std::size_t got = 0;
    const std::size_t room = std::min(sizeof piece, kDescriptionHeadCapacity - head.size());
    // All reads share one deadline, so a client that trickles bytes still times out after
    // ioTimeoutMs in total.
    const IoStatus status = SocketReadSome(connection.get(), piece, room, stop.fd(), deadline.RemainingMs(), &got);
    // Any status other than kDone drops the connection without an answer.
    if (status != IoStatus::kDone) {
      ++counters.connectionsDropped;
      log.Write("dropped a description connection: %s", std::string(IoStatusName(status)).c_str());
      return;
    }
    head.append(reinterpret_cast<const char*>(piece), got);
    headEnd = HttpHeadEnd(head);
  }
  // The capacity was reached without an empty line, so the client gets a 400.
  if (headEnd == std::string::npos) {
    ++counters.requestsRefused;
    log.Write("refused a request head longer than %zu bytes", kDescriptionHeadCapacity);
    AnswerAndClose(connection.get(), DescriptionAnswerTooLarge());
    return;
  }
  if (options.descriptionDelayMs > 0) {
    pollfd stopPoll{stop.fd(), POLLIN, 0};
    // A stop during the delay ends the connection without an answer.
    if (poll(&stopPoll, 1, options.descriptionDelayMs) > 0) return;
  }
  const std::string answer =
      DescriptionAnswer(std::string_view(head).substr(0, headEnd), {options.maker, std::string(kPrinterModel), deviceUuid});
  // The status line, kept for the log, such as "HTTP/1.1 404 Not Found".
  const std::string status = answer.substr(0, answer.find('\r'));
  // Only a 200 answer counts as served. Every other status counts as refused.
  if (answer.starts_with("HTTP/1.1 200")) {
    ++counters.descriptionsServed;
  } else {
    ++counters.requestsRefused;
  }
  log.Write("description request answered %s", status.c_str());
  AnswerAndClose(connection.get(), answer);
}

void NetworkPeer::State::AnswerAndClose(int fd, const std::string& answer) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(answer.data());
  if (SocketWriteAll(fd, bytes, answer.size(), stop.fd(), options.ioTimeoutMs) != IoStatus::kDone) return;
  // Ending the sending side tells the client the answer is complete, while reading can still go
  // on.
  shutdown(fd, SHUT_WR);
  std::uint8_t discard[1024];
  const Deadline deadline(options.ioTimeoutMs);
  std::size_t got = 0;
  // The bytes read are thrown away. The loop ends on the first status other than kDone, with all
  // reads sharing one deadline.
  while (SocketReadSome(fd, discard, sizeof discard, stop.fd(), deadline.RemainingMs(), &got) == IoStatus::kDone) {
  }
}

std::unique_ptr<NetworkPeer> NetworkPeer::Start(const NetworkPeerOptions& options, std::string* error) {
  if (!NetworkPeerOptionsCheck(options, error)) return nullptr;
  auto state = std::make_unique<State>(options);
  if (!state->stop.ok()) {
    *error = "out of file descriptors";
    return nullptr;
  }
  // Cannot be empty here, because the options check already parsed the same text.
  state->address = *LoopbackAddressParse(options.address);
  // Bound to the fixed SSDP port on the peer's own address.
  state->ssdpSocket = SocketBound(SOCK_DGRAM, SocketAddress(state->address, kSsdpPort), error);
  if (!state->ssdpSocket) return nullptr;
  state->httpListener = SocketBound(SOCK_STREAM, SocketAddress(state->address, options.httpPort), error);
  if (!state->httpListener) return nullptr;
  sockaddr_in bound{};
  socklen_t boundSize = sizeof bound;
  if (getsockname(state->httpListener.get(), reinterpret_cast<sockaddr*>(&bound), &boundSize) != 0) {
    *error = SystemError("getsockname");
    return nullptr;
  }
  // With port 0 in the options the system picks the port, and the bound one is read back so the
  // location names it.
  state->httpPort = ntohs(bound.sin_port);
  char uuid[64];
  std::snprintf(uuid, sizeof uuid, "uuid:6b656c6f-7369-6d00-8000-%08x%04x", static_cast<unsigned>(state->address),
                static_cast<unsigned>(state->httpPort));
  state->deviceUuid = uuid;
  // The State does not move when its unique_ptr moves into NetworkPeer, so the raw pointer stays
  // valid for both threads.
  State* raw = state.get();
  state->ssdpThread = std::thread([raw] { raw->ServeSearches(); });
  state->httpThread = std::thread([raw] { raw->ServeDescriptions(); });
  state->log.Write("network printer at %s: searches on port %u, description at %s", options.address.c_str(),
                   static_cast<unsigned>(kSsdpPort), state->Location().c_str());
  return std::unique_ptr<NetworkPeer>(new NetworkPeer(std::move(state)));
}

NetworkPeer::NetworkPeer(std::unique_ptr<State> state) : state_(std::move(state)) {}

NetworkPeer::~NetworkPeer() {
  // Both threads poll the stop descriptor, so one wake ends both of them before the State is
  // destroyed.
  state_->stop.Wake();
  state_->ssdpThread.join();
  state_->httpThread.join();
}

std::uint16_t NetworkPeer::httpPort() const { return state_->httpPort; }
std::string NetworkPeer::location() const { return state_->Location(); }
// Read directly from the State that both threads update.
const NetworkPeerCounters& NetworkPeer::counters() const { return state_->counters; }

}  // namespace kelo::sim
