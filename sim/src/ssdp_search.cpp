/*
 * Recognises an SSDP multicast search that asks for all devices, and builds the fixed answer that
 * points the searcher at the device description. Only an exact "M-SEARCH * HTTP/1.1" start line
 * with MAN "ssdp:discover" in quotes and ST "ssdp:all" is accepted.
 */
#include "kelosim/ssdp_search.h"

#include <optional>

#include "kelosim/http_head.h"

namespace kelo::sim {

bool SsdpIsDiscoverySearch(std::string_view datagram) {
  // The size bound is checked before any parsing.
  if (datagram.empty() || datagram.size() > kSsdpDatagramCapacity) return false;
  std::optional<HttpHead> head = HttpHeadParse(datagram);
  if (!head || head->startLine != "M-SEARCH * HTTP/1.1") return false;
  return HttpHeadValue(*head, "MAN") == "\"ssdp:discover\"" && HttpHeadValue(*head, "ST") == "ssdp:all";
}

std::string SsdpAnswer(const SsdpAnswerFields& fields) {
  // The location header's name is written exactly as the caller spells it. ST is always
  // upnp:rootdevice, whatever target the search named.
  return "HTTP/1.1 200 OK\r\n"
         "CACHE-CONTROL: max-age=1800\r\n"
         "EXT:\r\n" +
         fields.locationHeader + ": " + fields.location +
         "\r\n"
         "SERVER: Linux/6.1, UPnP/1.0, kelo-sim/1.0\r\n"
         "ST: upnp:rootdevice\r\n"
         "USN: " +
         fields.deviceUuid + "::upnp:rootdevice\r\n\r\n";
}

}  // namespace kelo::sim
