/*
 * Runs the printer page's network search. NetworkSearchStart creates the shared state, its two
 * events and a thread. The thread resets the table's count, opens a UDP socket and runs up to 110
 * passes, each sending the search request and handling at most one answer. An answer whose
 * location holds "Printer" and is not yet counted leads to a description fetch on the same thread.
 * The thread posts the finished command unless it was stopped; NetworkSearchStop sets the stop
 * event, joins the thread and frees the state kept in g_search.
 */
#include "network_search.h"

#include <string.h>

#include "network_description.h"
#include "log/module_log.h"
#include "network_printer_table.h"
#include "network_reply_text.h"
#include "network_search_state.h"

namespace {

// A pass ends at each answer, so this caps the requests sent while answers come fast; otherwise
// the search time ends the search.
constexpr int kPasses = 110;
// Longest wait for a datagram within a pass before the request is sent again.
constexpr DWORD kWaitMs = 500;
// The reply buffer has one byte more for the NUL added after the datagram.
constexpr DWORD kReplyCapacity = 4096;
constexpr u_short kSearchPort = 1900;
// Hops a multicast datagram from this socket may take.
constexpr int kMulticastTimeToLive = 4;
constexpr char kSearchRequest[] =
    "M-SEARCH * HTTP/1.1\r\n"
    "HOST: 239.255.255.250:1900\r\n"
    "MAN: \"ssdp:discover\"\r\n"
    "MX: 5\r\n"
    "ST: ssdp:all\r\n"
    "\r\n";

// The current search, set by NetworkSearchStart and cleared only by NetworkSearchStop.
NetworkSearchState* g_search = nullptr;

void PostFinished(const NetworkSearchState& search) {
  PostMessageA(search.page, WM_COMMAND, MAKEWPARAM(kNetworkSearchFinishedCommand, 0), 0);
}

void CloseSearchSocket(SOCKET s) {
  shutdown(s, SD_SEND);
  closesocket(s);
}

// The socket of the search, or INVALID_SOCKET after its log line.
SOCKET OpenSearchSocket(const NetworkSearchState& search) {
  SOCKET s = WSASocketA(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_OVERLAPPED);
  if (s == INVALID_SOCKET) {
    ModuleLogPrint(search.log, "socket() error");
    return INVALID_SOCKET;
  }
  const BOOL on = TRUE;
  if (setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on) != 0) {
    ModuleLogPrint(search.log, "setsockopt:%d\n", WSAGetLastError());
  }
  SOCKADDR_IN any;
  memset(&any, 0, sizeof any);
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  // Bound to any address and port 0, so the system picks the local port the answers come back to.
  ModuleLogPrint(search.log, "2 Bind Size = %d", static_cast<int>(sizeof any));
  if (bind(s, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) {
    ModuleLogPrint(search.log, "2bind error:%d\n", WSAGetLastError());
    closesocket(s);
    return INVALID_SOCKET;
  }
  const int timeToLive = kMulticastTimeToLive;
  if (setsockopt(s, IPPROTO_IP, IP_MULTICAST_TTL, reinterpret_cast<const char*>(&timeToLive), sizeof timeToLive) != 0) {
    ModuleLogPrint(search.log, "setsockopt() error");
    CloseSearchSocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

// Whether a counted printer has this location.
bool LocationCounted(const std::string& location) {
  // Compares only slots below the count; the slot at the count holds a staged location, not a
  // counted one.
  NetworkPrinterTable& table = NetworkPrinters();
  EnterCriticalSection(&table.lock);
  bool counted = false;
  for (int i = 0; i < table.count && !counted; ++i) counted = location == table.entries[i].location;
  LeaveCriticalSection(&table.lock);
  return counted;
}

// The location is staged in the slot at the count, where a later Store completes the same entry
// with host, port and name. A location of 64 bytes or more does not fit and the answer is dropped;
// only locations containing "Printer" are fetched.
void HandleAnswer(const NetworkSearchState& search, const char* reply) {
  std::string location;
  if (!NetworkReplyLocation(reply, &location)) return;
  NetworkPrinterTable& table = NetworkPrinters();
  EnterCriticalSection(&table.lock);
  NetworkPrinterEntry& slot = table.entries[table.count];
  const bool fits = NetworkFieldCopy(slot.location, sizeof slot.location, location.c_str(), location.size());
  LeaveCriticalSection(&table.lock);
  if (!fits || location.find("Printer") == std::string::npos || LocationCounted(location)) return;
  NetworkDescriptionFetch(search, location);
}

enum class PassEnd { kNext, kFinished, kStopped };

// Sends the request once, then waits for datagrams: a pass ends with the first answer starting
// with "HTTP/", an empty datagram, a failed or timed-out wait, or the search time running out;
// other datagrams are skipped and the pass goes on.
PassEnd RunPass(const NetworkSearchState& search, SOCKET s) {
  ModuleLogPrint(search.log, "sendto...\n");
  SOCKADDR_IN destination;
  memset(&destination, 0, sizeof destination);
  destination.sin_family = AF_INET;
  destination.sin_port = htons(kSearchPort);
  destination.sin_addr.s_addr = htonl(INADDR_NONE);
  sendto(s, kSearchRequest, static_cast<int>(sizeof kSearchRequest - 1), 0, reinterpret_cast<sockaddr*>(&destination), sizeof destination);
  char reply[kReplyCapacity + 1];
  for (;;) {
    WSAOVERLAPPED overlapped;
    memset(&overlapped, 0, sizeof overlapped);
    overlapped.hEvent = search.receiveEvent;
    WSABUF piece;
    piece.len = kReplyCapacity;
    piece.buf = reply;
    DWORD received = 0;
    DWORD flags = 0;
    if (WSARecv(s, &piece, 1, &received, &flags, &overlapped, nullptr) != 0 && WSAGetLastError() != WSA_IO_PENDING) {
      return PassEnd::kFinished;
    }
    const DWORD remaining = NetworkSearchRemainingMs(search);
    // The pending receive is cancelled and waited for, so the buffer and record on this stack are
    // free before returning.
    if (remaining == 0) {
      CancelIoEx(reinterpret_cast<HANDLE>(s), &overlapped);
      WSAGetOverlappedResult(s, &overlapped, &received, TRUE, &flags);
      return PassEnd::kFinished;
    }
    // At most 500 ms, less near the end: with 4800 ms gone the bound is 200 ms. A timeout comes
    // back as kFailed and starts the next pass.
    const NetworkWaitEnd end = NetworkWaitTransfer(search, s, &overlapped, remaining < kWaitMs ? remaining : kWaitMs);
    if (end == NetworkWaitEnd::kStopped) return PassEnd::kStopped;
    if (end == NetworkWaitEnd::kFailed) {
      ModuleLogPrint(search.log, "WSAWaitForMultipleEvents Error:%d\n", WSAGetLastError());
      return PassEnd::kNext;
    }
    if (!WSAGetOverlappedResult(s, &overlapped, &received, FALSE, &flags)) {
      ModuleLogPrint(search.log, "WSAGetOverlappedResult False:%d\n", WSAGetLastError());
      return PassEnd::kFinished;
    }
    if (received == 0) return PassEnd::kNext;
    ModuleLogPrint(search.log, "Recv:%d\n", static_cast<int>(received));
    // received is at most 4096, so the terminator stays within reply.
    reply[received] = '\0';
    if (strncmp(reply, "HTTP/", 5) != 0) continue;
    HandleAnswer(search, reply);
    return PassEnd::kNext;
  }
}

// Resets the count before anything else, so each search starts from an empty table.
DWORD WINAPI SearchThread(LPVOID parameter) {
  const NetworkSearchState& search = *static_cast<NetworkSearchState*>(parameter);
  NetworkPrinterTable& table = NetworkPrinters();
  EnterCriticalSection(&table.lock);
  table.count = 0;
  LeaveCriticalSection(&table.lock);
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
    ModuleLogPrint(search.log, "socket() error");
    PostFinished(search);
    return 0;
  }
  SOCKET s = OpenSearchSocket(search);
  PassEnd end = PassEnd::kFinished;
  if (s != INVALID_SOCKET) {
    for (int pass = 0; pass < kPasses; ++pass) {
      end = RunPass(search, s);
      if (end != PassEnd::kNext) break;
    }
    CloseSearchSocket(s);
  }
  WSACleanup();
  // A stop that came while a fetch ended the pass is still a stop.
  const bool stopped = end == PassEnd::kStopped || WaitForSingleObject(search.stopEvent, 0) == WAIT_OBJECT_0;
  if (!stopped) PostFinished(search);
  return 0;
}

}  // namespace

// Does nothing while any search exists, even a finished one, until NetworkSearchStop clears it.
// The port names are copied now, so localPrinters need not outlive the call.
void NetworkSearchStart(ModuleLog* log, HWND page, const PRINTER_INFO_2A* localPrinters, DWORD localCount) {
  if (g_search) return;
  NetworkPrinterLockInit();
  auto* search = new NetworkSearchState;
  search->log = log;
  search->page = page;
  for (DWORD i = 0; localPrinters && i < localCount; ++i) {
    if (localPrinters[i].pPortName) search->localPorts.emplace_back(localPrinters[i].pPortName);
  }
  search->startTick = GetTickCount();
  // The manual-reset stop event stays set, so every later wait sees it; the auto-reset receive
  // event clears as each wait returns.
  search->stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  search->receiveEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (search->stopEvent && search->receiveEvent) {
    search->thread = CreateThread(nullptr, 0, SearchThread, search, 0, nullptr);
  }
  // Set even when an event or the thread could not be made, so NetworkSearchStop still frees the
  // state and its handles.
  g_search = search;
  // Without its thread the search is over at once: the page still hears of it.
  if (!search->thread) PostFinished(*search);
}

// Sets the stop event and waits for the thread before closing handles, so the thread never uses a
// freed state.
void NetworkSearchStop() {
  if (!g_search) return;
  NetworkSearchState* search = g_search;
  if (search->thread) {
    SetEvent(search->stopEvent);
    WaitForSingleObject(search->thread, INFINITE);
    CloseHandle(search->thread);
  }
  if (search->stopEvent) CloseHandle(search->stopEvent);
  if (search->receiveEvent) CloseHandle(search->receiveEvent);
  delete search;
  g_search = nullptr;
}
