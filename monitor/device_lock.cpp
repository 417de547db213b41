/*
 * Implements the device lock with a mutex shared by all ports and a count of page transfers under
 * way or waiting, kept under pageTurnLock. A manual-reset event is signalled exactly while that
 * count is zero. DeviceLockCreate must run before any other call here.
 */
#include "device_lock.h"

#include "monitor_state.h"

namespace {

// Whether a page transfer is under way or waiting; the caller holds pageTurnLock.
BOOL PageTurnTakenLocked() { return g_monitor.pagesWaiting > 0; }

// Under the device lock.
void TurnTold(BOOL afterPages) {
  if (g_monitor.deviceTurnTaken) g_monitor.deviceTurnTaken(afterPages);
}

}  // namespace

BOOL DeviceLockCreate() {
  InitializeCriticalSection(&g_monitor.pageTurnLock);
  g_monitor.pagesWaiting = 0;
  // Manual-reset and signalled at start, since no page waits yet; it releases every waiting
  // request at once when the count returns to zero.
  g_monitor.noPageWaiting = CreateEventW(NULL, TRUE, TRUE, NULL);
  g_monitor.deviceLock = CreateMutexW(NULL, FALSE, NULL);
  return g_monitor.noPageWaiting && g_monitor.deviceLock;
}

void DeviceLockClose() {
  if (g_monitor.deviceLock) CloseHandle(g_monitor.deviceLock);
  if (g_monitor.noPageWaiting) CloseHandle(g_monitor.noPageWaiting);
  DeleteCriticalSection(&g_monitor.pageTurnLock);
  g_monitor.deviceLock = NULL;
  g_monitor.noPageWaiting = NULL;
}

void DeviceLockTake() {
  WaitForSingleObject(g_monitor.deviceLock, INFINITE);
  TurnTold(FALSE);
}

void DeviceLockTakeAfterPages() {
  for (;;) {
    WaitForSingleObject(g_monitor.noPageWaiting, INFINITE);
    WaitForSingleObject(g_monitor.deviceLock, INFINITE);
    EnterCriticalSection(&g_monitor.pageTurnLock);
    // A page may have begun waiting between the event wait and getting the mutex, so the count is
    // checked again here.
    const BOOL yield = PageTurnTakenLocked();
    LeaveCriticalSection(&g_monitor.pageTurnLock);
    if (!yield) {
      TurnTold(TRUE);
      return;
    }
    // Hands the mutex to the waiting page transfer and goes back to waiting on the event.
    ReleaseMutex(g_monitor.deviceLock);
  }
}

void DeviceLockRelease() { ReleaseMutex(g_monitor.deviceLock); }

void DevicePageTurnBegin() {
  EnterCriticalSection(&g_monitor.pageTurnLock);
  // Only the step from 0 to 1 resets the event. Two overlapping pages count 1, 2, 1, 0, and the
  // event is set again only at 0.
  if (g_monitor.pagesWaiting++ == 0) ResetEvent(g_monitor.noPageWaiting);
  LeaveCriticalSection(&g_monitor.pageTurnLock);
}

void DevicePageTurnEnd() {
  EnterCriticalSection(&g_monitor.pageTurnLock);
  if (--g_monitor.pagesWaiting == 0) SetEvent(g_monitor.noPageWaiting);
  LeaveCriticalSection(&g_monitor.pageTurnLock);
}
