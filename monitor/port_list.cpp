#include "port_list.h"

#include "page_sender.h"

namespace {

// Guards the list and every port's sender thread handle.
CRITICAL_SECTION listLock;
PortContext* firstPort;  // linked through nextPort

}  // namespace

void PortListInit() { InitializeCriticalSection(&listLock); }

void PortListDestroy() { DeleteCriticalSection(&listLock); }

void PortListAdd(PortContext* port) {
  EnterCriticalSection(&listLock);
  port->nextPort = firstPort;
  firstPort = port;
  LeaveCriticalSection(&listLock);
}

void PortListRemove(PortContext* port) {
  EnterCriticalSection(&listLock);
  for (PortContext** link = &firstPort; *link; link = &(*link)->nextPort) {
    if (*link == port) {
      *link = port->nextPort;
      break;
    }
  }
  LeaveCriticalSection(&listLock);
}

BOOL PortListSenderStart(PortContext* port) {
  EnterCriticalSection(&listLock);
  port->senderThread = CreateThread(NULL, 0, SendToPrinter, port, 0, NULL);
  const DWORD error = GetLastError();
  const BOOL started = port->senderThread != NULL;
  LeaveCriticalSection(&listLock);
  SetLastError(error);
  return started;
}

void PortListSenderClose(PortContext* port) {
  EnterCriticalSection(&listLock);
  CloseHandle(port->senderThread);
  port->senderThread = NULL;
  LeaveCriticalSection(&listLock);
}

void PortListSendersJoin() {
  // The lock keeps each handle open while it is waited for; a sender thread never takes it.
  EnterCriticalSection(&listLock);
  for (PortContext* port = firstPort; port; port = port->nextPort) {
    if (port->senderThread) WaitForSingleObject(port->senderThread, INFINITE);
  }
  LeaveCriticalSection(&listLock);
}
