// A discovery client as tests need one: it sends search datagrams from its own loopback
// address and fetches descriptions over TCP, with host sockets and bounded waits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kelohost/unique_fd.h"

namespace kelo::sim::testing {

// Where a discovery client sends its search.
inline constexpr std::uint16_t kSearchPort = 1900;
// The search a discovery client sends.
extern const std::string kDiscoverySearch;
// The description request it sends to `host`:`port`.
std::string DescriptionRequest(std::string_view host, std::string_view port);

// A loopback address of the test's own for a network printer: the machine's loopback
// address 127.1.y.z with 2 in place of the 1, so two tests never share one.
std::string PrinterAddressOfMachine();

class SearchSocket {
 public:
  // Bound to the machine's loopback address on a free port; ok() tells whether it is.
  SearchSocket();
  bool ok() const { return static_cast<bool>(fd_); }
  bool Send(const std::string& address, std::uint16_t port, std::string_view datagram);
  // The next datagram, waiting up to `boundMs`; nothing when none came.
  std::optional<std::string> Receive(int boundMs);

 private:
  kelo::host::UniqueFd fd_;
};

// Connects to `address`:`port`, sends `request` and reads until the server closes, within
// `boundMs`; nothing when the connection fails or the bound runs out.
std::optional<std::string> HttpExchange(const std::string& address, std::uint16_t port, std::string_view request, int boundMs);

// The value of the header line whose name is exactly `name` (letter case included), as a
// discovery client looks for it; nothing when no such line exists.
std::optional<std::string> HeaderValueExact(std::string_view message, std::string_view name);

}  // namespace kelo::sim::testing
