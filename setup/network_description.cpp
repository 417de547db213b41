/*
 * Fetches one device's description over TCP and stores a matching printer in the shared table. The
 * location is split into host and port, checked against the table's field sizes and against the
 * local Standard TCP/IP ports, and only then is a socket opened. A fixed GET request is sent and
 * the reply is read into a 4096-byte buffer through overlapped transfers that wait on the search's
 * receive and stop events. A friendly name beginning with kMaker is stored with the host and port
 * under the list lock, in the slot at the current count.
 */
#include "network_description.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "log/module_log.h"
#include "network_printer_table.h"
#include "network_reply_text.h"

namespace {

// A friendly name must begin with these characters to be stored.
constexpr char kMaker[] = "Veltrane";
// Bytes of the reply that are read; the buffer has one byte more for the NUL terminator.
constexpr DWORD kDescriptionCapacity = 4096;
constexpr char kRequestFormat[] =
    "GET /Printer.xml HTTP/1.1\r\n"
    "HOST: %s:%s\r\n"
    "DATE: Thu, 01 Jan 1970 07:19:02 GMT\r\n"
    "CONNECTION: close\r\n"
    "USER-AGENT: Linux/3.14.79+, UPnP/1.0, Portable SDK for UPnP devices/1.8.4\r\n"
    "\r\n";

// Whether a Standard TCP/IP port of a local printer names `host` as its "HostName".
bool StandardPortServes(const std::vector<std::string>& localPorts, const std::string& host) {
  // Only the port names of local printers are looked up; a port without a key under the standard
  // monitor, or whose HostName is not a string, is passed over.
  for (const std::string& port : localPorts) {
    const std::string key = "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\" + port;
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) continue;
    char name[256];
    // One byte below the buffer, so a value stored without a terminator of its own still has room
    // for one.
    DWORD size = sizeof name - 1;
    DWORD type = 0;
    const LSTATUS status = RegQueryValueExA(opened, "HostName", nullptr, &type, reinterpret_cast<LPBYTE>(name), &size);
    RegCloseKey(opened);
    if (status != ERROR_SUCCESS || type != REG_SZ) continue;
    name[size < sizeof name ? size : sizeof name - 1] = '\0';
    if (host == name) return true;
  }
  return false;
}

// The port number of a decimal text, 0 when it is not one.
u_short PortNumber(const std::string& text) {
  // At most five decimal digits, so strtoul cannot overflow; "65536" passes this check and is
  // turned down below, and "0" also gives 0, which the caller reads as no port.
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  const unsigned long number = strtoul(text.c_str(), nullptr, 10);
  return number <= 65535 ? static_cast<u_short>(number) : 0;
}

// Connects to the first IPv4 address found for host; the port is set afterwards because the lookup
// is given no service and leaves it 0.
bool Connect(SOCKET s, const std::string& host, u_short port) {
  ADDRINFOA hints;
  memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  PADDRINFOA found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
  SOCKADDR_IN address;
  const bool usable = found->ai_addr && found->ai_addrlen >= sizeof address;
  if (usable) memcpy(&address, found->ai_addr, sizeof address);
  freeaddrinfo(found);
  if (!usable) return false;
  address.sin_port = htons(port);
  return connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

// One overlapped send or receive, waited for: the bytes moved, or -1 after its log line.
int Transfer(const NetworkSearchState& search, SOCKET s, char* data, DWORD length, bool receive) {
  // The receive event completes sends as well as receives, so one transfer at a time is
  // outstanding; the wait is bounded by the search time left.
  WSAOVERLAPPED overlapped;
  memset(&overlapped, 0, sizeof overlapped);
  overlapped.hEvent = search.receiveEvent;
  WSABUF piece;
  piece.len = length;
  piece.buf = data;
  DWORD moved = 0;
  DWORD flags = 0;
  const int started =
      receive ? WSARecv(s, &piece, 1, &moved, &flags, &overlapped, nullptr) : WSASend(s, &piece, 1, &moved, 0, &overlapped, nullptr);
  // WSA_IO_PENDING means the transfer started and is waited for below; any other error ends it.
  if (started != 0 && WSAGetLastError() != WSA_IO_PENDING) {
    ModuleLogPrint(search.log, "WSARecvFrom Error:%d RetVal:%d\n", WSAGetLastError(), started);
    return -1;
  }
  // A timeout comes back as kFailed and is logged like a wait error.
  const NetworkWaitEnd end = NetworkWaitTransfer(search, s, &overlapped, NetworkSearchRemainingMs(search));
  if (end == NetworkWaitEnd::kStopped) return -1;
  if (end == NetworkWaitEnd::kFailed) {
    ModuleLogPrint(search.log, "WSAWaitForMultipleEvents Error:%d\n", WSAGetLastError());
    return -1;
  }
  if (!WSAGetOverlappedResult(s, &overlapped, &moved, FALSE, &flags)) {
    ModuleLogPrint(search.log, "WSAGetOverlappedResult False:%d\n", WSAGetLastError());
    return -1;
  }
  return static_cast<int>(moved);
}

// The description text, NUL-terminated at the received length; false when it was not received.
bool Receive(const NetworkSearchState& search, SOCKET s, char (&text)[kDescriptionCapacity + 1]) {
  // Reads until the peer closes the connection (a transfer of 0 bytes) or 4096 bytes have come; a
  // 5000-byte reply stops at 4096 and the rest is never read.
  DWORD length = 0;
  // A description longer than the buffer is read as far as it goes.
  while (length < kDescriptionCapacity) {
    const int piece = Transfer(search, s, text + length, kDescriptionCapacity - length, true);
    if (piece < 0) return false;
    if (piece == 0) {
      ModuleLogPrint(search.log, "WSAGetOverlappedResult False rLen==0\n");
      break;
    }
    length += static_cast<DWORD>(piece);
  }
  // length is at most 4096, the last index of text.
  text[length] = '\0';
  return true;
}

// Fills the slot at the current count, whose location the search may already have staged. The
// count grows up to 15; after that each later store rewrites slot 15 and the count stays 15. The
// copies cannot fail because the caller has checked every length.
void Store(const std::string& host, const std::string& port, const std::string& name) {
  NetworkPrinterTable& table = NetworkPrinters();
  EnterCriticalSection(&table.lock);
  NetworkPrinterEntry& entry = table.entries[table.count];
  NetworkFieldCopy(entry.host, sizeof entry.host, host.c_str(), host.size());
  NetworkFieldCopy(entry.port, sizeof entry.port, port.c_str(), port.size());
  NetworkFieldCopy(entry.friendlyName, sizeof entry.friendlyName, name.c_str(), name.size());
  if (table.count < kNetworkPrinterCountMax) ++table.count;
  LeaveCriticalSection(&table.lock);
}

}  // namespace

void NetworkDescriptionFetch(const NetworkSearchState& search, const std::string& location) {
  std::string host;
  std::string port;
  if (!NetworkLocationSplit(location, &host, &port)) return;
  // Read only for the field sizes: host and port must each fit in 32 bytes with their terminator.
  const NetworkPrinterEntry& sizes = NetworkPrinters().entries[0];
  if (host.size() >= sizeof sizes.host || port.size() >= sizeof sizes.port) return;
  // A host already served by a local Standard TCP/IP port is logged and skipped without any
  // connection.
  if (StandardPortServes(search.localPorts, host)) {
    ModuleLogPrint(search.log, "Exist IP:%s\n", host.c_str());
    return;
  }
  SOCKET s = WSASocketA(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED);
  if (s == INVALID_SOCKET) {
    ModuleLogPrint(search.log, "Can't Open Server Socket");
    return;
  }
  const u_short portNumber = PortNumber(port);
  if (portNumber == 0 || !Connect(s, host, portNumber)) {
    ModuleLogPrint(search.log, "Can't connect\n");
    closesocket(s);
    return;
  }
  // Host and port are each at most 31 characters and replace the four characters of the two %s, so
  // the text grows by at most 58 bytes and fits.
  char request[sizeof kRequestFormat + 64];
  const int requestLength = snprintf(request, sizeof request, kRequestFormat, host.c_str(), port.c_str());
  char text[kDescriptionCapacity + 1];
  // A send that moves fewer bytes than the request counts as a failure; the reply is read only
  // after the whole request went out.
  const bool received = Transfer(search, s, request, static_cast<DWORD>(requestLength), false) == requestLength && Receive(search, s, text);
  closesocket(s);
  std::string name;
  // A reply that is cut short, lacks the name, or names another maker stores nothing.
  if (!received || !NetworkDescriptionName(text, kMaker, &name)) return;
  if (name.size() >= sizeof sizes.friendlyName) return;
  Store(host, port, name);
}
