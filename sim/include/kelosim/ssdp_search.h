// The network printer's side of an SSDP search: which datagrams are the discovery search it
// answers, and the answer it sends back.
//
// Reaction to datagrams that are not that search (the printer stays silent, as a device
// does for a search that is not meant for it):
// - anything longer than kSsdpDatagramCapacity, or empty;
// - a first line other than "M-SEARCH * HTTP/1.1", or a datagram whose header block does not
//   end with an empty line;
// - a header line without a colon, a MAN other than "ssdp:discover" in double quotes, or an
//   ST other than ssdp:all (missing MAN or ST included).
// Header names are matched in any letter case, values with the blanks around them removed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelo::sim {

inline constexpr std::uint16_t kSsdpPort = 1900;
// The receive buffer of the searching client: a longer datagram is not a search it sent.
inline constexpr std::size_t kSsdpDatagramCapacity = 4096;

bool SsdpIsDiscoverySearch(std::string_view datagram);

struct SsdpAnswerFields {
  std::string locationHeader;  // the header's name as written, normally "LOCATION"
  std::string location;        // "http://ADDRESS:PORT/PATH"
  std::string deviceUuid;      // "uuid:..."
};

// The HTTP/1.1 200 answer to a discovery search, naming the device as a root device.
std::string SsdpAnswer(const SsdpAnswerFields& fields);

}  // namespace kelo::sim
