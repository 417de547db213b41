// WSAStartup and WSACleanup: a counted start of the socket library per process.
#include "net/socket_library.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "kelo_platform.h"
#include "win32/errors.h"
#include "win32/winsock.h"

namespace kelo::platform {
namespace {

constexpr WORD kHighestVersion = MAKEWORD(2, 2);

// starts is the number of WSAStartup calls minus WSACleanup calls. ready is set by
// KeloPlatformSetSocketsReady and starts out true.
struct SocketLibraryState {
  std::mutex lock;
  unsigned starts = 0;
  bool ready = true;
};

SocketLibraryState& State() {
  // Allocated once and never freed, so the lock and count stay usable even late in process exit.
  static auto* state = new SocketLibraryState;
  return *state;
}

// Versions compare major first: 1.1 < 2.0 < 2.2.
unsigned VersionRank(WORD version) { return (static_cast<unsigned>(LOBYTE(version)) << 8) | (version >> 8); }

}  // namespace

bool SocketLibraryStarted() {
  std::lock_guard guard(State().lock);
  return State().starts > 0;
}

}  // namespace kelo::platform

using namespace kelo::platform;

KELO_IMPORT int WINAPI WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData) {
  if (!lpWSAData) return WSAEFAULT;
  std::lock_guard guard(State().lock);
  if (!State().ready) return WSASYSNOTREADY;
  // A requested major version of 0 is refused.
  if (LOBYTE(wVersionRequested) < 1) return WSAVERNOTSUPPORTED;
  std::memset(lpWSAData, 0, sizeof *lpWSAData);
  // For example, 1.1 (0x0101) ranks 0x0101, below 0x0202, so it is granted as asked. 3.0 (0x0003)
  // ranks 0x0300, and 2.5 (0x0502) ranks 0x0205; both get 2.2.
  lpWSAData->wVersion = VersionRank(wVersionRequested) < VersionRank(kHighestVersion) ? wVersionRequested : kHighestVersion;
  lpWSAData->wHighVersion = kHighestVersion;
  std::strcpy(lpWSAData->szDescription, "WinSock 2.0");
  std::strcpy(lpWSAData->szSystemStatus, "Running");
  // Only a successful start is counted; each one needs a matching WSACleanup.
  ++State().starts;
  return 0;
}

KELO_IMPORT int WINAPI WSACleanup(void) {
  std::lock_guard guard(State().lock);
  if (State().starts == 0) {
    // A cleanup with no start left to match fails and leaves the count at 0.
    SetLastError(WSANOTINITIALISED);
    return SOCKET_ERROR;
  }
  --State().starts;
  return 0;
}

// Winsock's last error is the thread's Win32 last error, so SocketFail and SetLastError both show
// up here.
KELO_IMPORT int WINAPI WSAGetLastError(void) { return static_cast<int>(GetLastError()); }

KELO_IMPORT void WINAPI WSASetLastError(int iError) { SetLastError(static_cast<DWORD>(iError)); }

KELO_IMPORT void KeloPlatformSetSocketsReady(BOOL ready) {
  std::lock_guard guard(State().lock);
  State().ready = ready != FALSE;
}
