// Winsock's events are the kernel's manual-reset events.
#include "win32/errors.h"
#include "win32/sync.h"
#include "win32/winsock.h"

KELO_IMPORT WSAEVENT WINAPI WSACreateEvent(void) {
  // Creates an unnamed, manual-reset event that starts unsignaled.
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // On failure, null is returned and the last error is WSAENOBUFS.
  if (!event) SetLastError(WSAENOBUFS);
  return event;
}

KELO_IMPORT BOOL WINAPI WSACloseEvent(WSAEVENT hEvent) { return CloseHandle(hEvent); }

KELO_IMPORT BOOL WINAPI WSASetEvent(WSAEVENT hEvent) { return SetEvent(hEvent); }

KELO_IMPORT BOOL WINAPI WSAResetEvent(WSAEVENT hEvent) { return ResetEvent(hEvent); }

KELO_IMPORT DWORD WINAPI WSAWaitForMultipleEvents(DWORD cEvents, const WSAEVENT* lphEvents, BOOL fWaitAll, DWORD dwTimeout, BOOL) {
  // A count of zero, a count above WSA_MAXIMUM_WAIT_EVENTS, or a null array fails before any wait.
  // The alertable flag is ignored, and the wait's result is returned as WaitForMultipleObjects
  // gives it.
  if (cEvents == 0 || cEvents > WSA_MAXIMUM_WAIT_EVENTS || !lphEvents) {
    SetLastError(WSA_INVALID_PARAMETER);
    return WSA_WAIT_FAILED;
  }
  return WaitForMultipleObjects(cEvents, lphEvents, fWaitAll, dwTimeout);
}
