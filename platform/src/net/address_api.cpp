// Host names and dotted addresses to IPv4 addresses, in the Windows layouts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "net/host_socket.h"
#include "net/socket_library.h"
#include "win32/errors.h"
#include "win32/winsock.h"

using namespace kelo::platform;

namespace {

// One result entry and its address, freed together.
struct AddressEntry {
  // This must stay the first member, because KeloWsFreeAddrInfo casts an ADDRINFOA pointer back to
  // the whole entry to delete it.
  ADDRINFOA info;
  // ai_addr points here, so the address is freed with its info in one delete.
  SOCKADDR_IN address;
};

// A decimal port number of 0 to 65535, or -1.
int PortOf(const char* service) {
  // A null service gives port 0.
  if (!service) return 0;
  char* end = nullptr;
  const long port = std::strtol(service, &end, 10);
  // Empty text, trailing characters and values out of range all give -1. For example, "80" gives
  // 80, while "80x", "" and "70000" give -1.
  return *service && *end == '\0' && port >= 0 && port <= 65535 ? static_cast<int>(port) : -1;
}

}  // namespace

KELO_IMPORT INT WINAPI KeloWsGetAddrInfo(PCSTR pNodeName, PCSTR pServiceName, const ADDRINFOA* pHints, PADDRINFOA* ppResult) {
  // *ppResult is set to null right after this check, so every later failure leaves the caller with
  // a null list.
  if (!ppResult) return WSAEFAULT;
  *ppResult = nullptr;
  if (!SocketLibraryStarted()) return WSANOTINITIALISED;
  if (!pNodeName) return WSAHOST_NOT_FOUND;
  const int port = PortOf(pServiceName);
  if (port < 0) return WSATYPE_NOT_FOUND;
  // Only an unspecified or IPv4 family in the hints is accepted, because HostResolveIpv4 returns
  // IPv4 addresses only.
  if (pHints && pHints->ai_family != AF_UNSPEC && pHints->ai_family != AF_INET) return WSAEAFNOSUPPORT;
  std::vector<uint32_t> addresses;
  if (int error = HostResolveIpv4(pNodeName, &addresses)) return error;

  // This is the slot that receives the next entry: first *ppResult, then each entry's ai_next.
  // Filling it this way keeps the resolver's order.
  PADDRINFOA* link = ppResult;
  for (uint32_t address : addresses) {
    auto* entry = new (std::nothrow) AddressEntry{};
    if (!entry) {
      // Frees the entries already linked, so a partial list never reaches the caller.
      KeloWsFreeAddrInfo(*ppResult);
      *ppResult = nullptr;
      return WSA_NOT_ENOUGH_MEMORY;
    }
    entry->address.sin_family = AF_INET;
    // PortOf returns host order; sockaddr_in needs network order.
    entry->address.sin_port = htons(static_cast<u_short>(port));
    entry->address.sin_addr.s_addr = address;
    entry->info.ai_family = AF_INET;
    // The socket type and protocol are copied from the hints, or left at 0 when there are no
    // hints.
    entry->info.ai_socktype = pHints ? pHints->ai_socktype : 0;
    entry->info.ai_protocol = pHints ? pHints->ai_protocol : 0;
    entry->info.ai_addrlen = sizeof entry->address;
    entry->info.ai_addr = reinterpret_cast<struct sockaddr*>(&entry->address);
    *link = &entry->info;
    link = &entry->info.ai_next;
  }
  return 0;
}

KELO_IMPORT VOID WINAPI KeloWsFreeAddrInfo(PADDRINFOA pAddrInfo) {
  while (pAddrInfo) {
    PADDRINFOA next = pAddrInfo->ai_next;
    // The entry's info is its first member.
    delete reinterpret_cast<AddressEntry*>(pAddrInfo);
    pAddrInfo = next;
  }
}

KELO_IMPORT ULONG WINAPI KeloWsInetAddr(const char* cp) {
  if (!cp) return INADDR_NONE;
  // Four decimal parts only; the older shorthand forms are not taken.
  unsigned parts[4];
  char tail;
  // The trailing %c matches only when text follows the fourth part, so a count of exactly 4 means
  // nothing follows it. %3u caps each part at three digits: "1.2.3.1234" reads 123, then '4' as
  // the tail, and is rejected.
  if (std::sscanf(cp, "%3u.%3u.%3u.%3u%c", &parts[0], &parts[1], &parts[2], &parts[3], &tail) != 4) return INADDR_NONE;
  ULONG host = 0;
  for (unsigned part : parts) {
    if (part > 255) return INADDR_NONE;
    host = (host << 8) | part;
  }
  return htonl(host);
}
