// A printer on the local network as a discovery client finds it: an SSDP responder on
// ADDRESS:1900 (UDP) and a description server on ADDRESS:PORT (TCP), ADDRESS a loopback
// address. Options make it misbehave the ways a client has to cope with.
//
// Reaction to bad input:
// - a datagram that is not the discovery search (ssdp_search.h), over-long ones included,
//   is counted and ignored; so is a search from an address outside 127.0.0.0/8, which the
//   peer never sends to;
// - a description request is read for at most ioTimeoutMs and kDescriptionHeadCapacity
//   bytes: a head that does not end within them gets 400 (too long) or nothing (too slow);
//   other bad requests are answered as device_description.h says. Connections are served
//   one at a time, so a stalled client holds the next one back for at most ioTimeoutMs.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kelosim/device_description.h"
#include "kelosim/logger.h"

namespace kelo::sim {

inline constexpr std::size_t kDescriptionHeadCapacity = 8192;
inline constexpr unsigned kMaxAnswerRepeat = 100;

// A dotted 127.x.y.z address (decimal parts of 1 to 3 digits) in host byte order; nothing for
// any other text, and for 127.0.0.0 and 127.255.255.255, which name no single host.
std::optional<std::uint32_t> LoopbackAddressParse(std::string_view text);

struct NetworkPeerOptions {
  std::string address;            // a loopback address, see LoopbackAddressParse
  std::uint16_t httpPort = 8080;  // 0: any free port, see NetworkPeer::httpPort()
  std::string locationHeader = "LOCATION";
  std::string locationPath{kDescriptionPath};
  std::string maker{kPrinterMaker};
  int descriptionDelayMs = 0;     // wait before answering a description request
  bool closeDescription = false;  // close description connections without an answer
  unsigned repeat = 1;            // answers sent for each search, 1 to kMaxAnswerRepeat
  int ioTimeoutMs = 5000;
  Logger::Sink log;  // empty: stderr
};

struct NetworkPeerCounters {
  std::atomic<std::uint32_t> searchesAnswered{0};
  std::atomic<std::uint32_t> datagramsIgnored{0};
  std::atomic<std::uint32_t> descriptionsServed{0};  // 200 answers
  std::atomic<std::uint32_t> requestsRefused{0};     // 4xx answers
  std::atomic<std::uint32_t> connectionsDropped{0};  // closed without an answer
};

// Whether `options` can be served; false with `error` naming the first bad one.
bool NetworkPeerOptionsCheck(const NetworkPeerOptions& options, std::string* error);

class NetworkPeer {
 public:
  // Binds both sockets and starts serving; nothing with `error` when the options are bad or a
  // socket cannot be bound.
  static std::unique_ptr<NetworkPeer> Start(const NetworkPeerOptions& options, std::string* error);
  ~NetworkPeer();
  NetworkPeer(const NetworkPeer&) = delete;
  NetworkPeer& operator=(const NetworkPeer&) = delete;

  std::uint16_t httpPort() const;
  // "http://ADDRESS:PORT/PATH", as the search answers give it.
  std::string location() const;
  const NetworkPeerCounters& counters() const;

 private:
  struct State;
  explicit NetworkPeer(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace kelo::sim
