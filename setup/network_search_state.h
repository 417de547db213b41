// What the search thread and its description fetches share.
#pragma once

#include <string>
#include <vector>

#include "log/module_log.h"
#include "win32_sockets.h"

inline constexpr DWORD kNetworkSearchTimeMs = 5000;

struct NetworkSearchState {
  ModuleLog* log = nullptr;  // open, or closed for no log
  HWND page = nullptr;
  HANDLE stopEvent = nullptr;     // manual-reset
  HANDLE receiveEvent = nullptr;  // auto-reset: completes every transfer of the thread
  HANDLE thread = nullptr;
  std::vector<std::string> localPorts;  // the port names of the local printers
  DWORD startTick = 0;
};

// The search time left, 0 once it is over.
DWORD NetworkSearchRemainingMs(const NetworkSearchState& search);

enum class NetworkWaitEnd { kStopped, kTransferred, kFailed };

// Waits for the stop event or the transfer on `overlapped` (whose event is the receive
// event), at most `boundMs`; a transfer that did not end is cancelled before this returns,
// so that its buffer and record are free again.
NetworkWaitEnd NetworkWaitTransfer(const NetworkSearchState& search, SOCKET s, WSAOVERLAPPED* overlapped, DWORD boundMs);
