/*
 * Times the search against its start tick and waits on one overlapped transfer or the stop event,
 * cancelling the transfer whenever the wait ends any other way.
 */
#include "network_search_state.h"

DWORD NetworkSearchRemainingMs(const NetworkSearchState& search) {
  // Unsigned subtraction stays right across the tick counter's wrap: started at 0xFFFFFF00 and
  // read at 0x100, 0x200 = 512 ms have passed.
  const DWORD elapsed = GetTickCount() - search.startTick;
  return elapsed >= kNetworkSearchTimeMs ? 0 : kNetworkSearchTimeMs - elapsed;
}

NetworkWaitEnd NetworkWaitTransfer(const NetworkSearchState& search, SOCKET s, WSAOVERLAPPED* overlapped, DWORD boundMs) {
  const WSAEVENT events[2] = {search.stopEvent, search.receiveEvent};
  const DWORD end = WSAWaitForMultipleEvents(2, events, FALSE, boundMs, FALSE);
  if (end == WSA_WAIT_EVENT_0 + 1) return NetworkWaitEnd::kTransferred;
  // Stop, timeout and wait failure all cancel and wait for the transfer, so the caller's buffer is
  // no longer written; a timeout counts as kFailed.
  CancelIoEx(reinterpret_cast<HANDLE>(s), overlapped);
  DWORD transferred = 0;
  DWORD flags = 0;
  WSAGetOverlappedResult(s, overlapped, &transferred, TRUE, &flags);
  // A transfer that ended just before the cancel leaves the event set for the next one.
  ResetEvent(search.receiveEvent);
  return end == WSA_WAIT_EVENT_0 ? NetworkWaitEnd::kStopped : NetworkWaitEnd::kFailed;
}
