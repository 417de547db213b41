#include "status_server.h"

#include <stdlib.h>
#include <string.h>

#include "monitor_log.h"
#include "monitor_state.h"
#include "peer_request.h"
#include "win32_sockets.h"

namespace {

#define ACCEPT_ADDRESS_AREA 144

// One accepted connection, owned by its worker.
typedef struct _PeerConnection {
  HANDLE thread;
  HANDLE event;  // auto-reset, for the connection's receives and sends
  SOCKET socket;
  OVERLAPPED overlapped;
  BOOL transferPending;
  BYTE buffer[PEER_PACKET_MAX];
} PeerConnection;

SOCKET OverlappedTcpSocket() { return WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, NULL, 0, WSA_FLAG_OVERLAPPED); }

// Waits for the stop event or the connection's transfer; FALSE when the stop event came first
// or the peer let the idle limit pass (a silent peer must not hold a worker for ever).
BOOL TransferAwaited(PeerConnection* connection) {
  HANDLE waits[2] = {g_monitor.stopEvent, connection->event};
  switch (WaitForMultipleObjects(2, waits, FALSE, g_monitor.peerIdleLimitMs)) {
    case WAIT_OBJECT_0 + 1: return TRUE;
    case WAIT_TIMEOUT: MonLog("Peer Idle Time Out:%d\n", static_cast<int>(g_monitor.peerIdleLimitMs)); return FALSE;
    default: MonLog("Mon Stop Event Fired\n"); return FALSE;
  }
}

// Starts a receive or send of `length` bytes of the buffer; FALSE when it failed at once.
BOOL TransferStart(PeerConnection* connection, DWORD length, BOOL receive) {
  memset(&connection->overlapped, 0, sizeof connection->overlapped);
  connection->overlapped.hEvent = connection->event;
  WSABUF piece = {length, reinterpret_cast<char*>(connection->buffer)};
  DWORD count = 0;
  DWORD flags = 0;
  const int result = receive ? WSARecv(connection->socket, &piece, 1, &count, &flags, &connection->overlapped, NULL)
                             : WSASend(connection->socket, &piece, 1, &count, 0, &connection->overlapped, NULL);
  if (result == SOCKET_ERROR && WSAGetLastError() != WSA_IO_PENDING) return FALSE;
  connection->transferPending = TRUE;
  return TRUE;
}

// The count of the finished transfer; FALSE (logged) when it failed.
BOOL TransferResult(PeerConnection* connection, DWORD* count) {
  DWORD flags = 0;
  connection->transferPending = FALSE;
  if (!WSAGetOverlappedResult(connection->socket, &connection->overlapped, count, FALSE, &flags)) {
    MonLog("PeerWorkerThread WSAGetOverlappedResult False:%d\n", WSAGetLastError());
    return FALSE;
  }
  return TRUE;
}

// Requests one at a time until the client leaves, a transfer fails, a request is malformed or
// the monitor stops.
void PeerServe(PeerConnection* connection) {
  BOOL pastHandshake = FALSE;
  for (;;) {
    DWORD count = 0;
    if (!TransferStart(connection, PEER_PACKET_MAX, TRUE)) {
      MonLog("WSARecv Error:%d\n", WSAGetLastError());
      return;
    }
    if (!TransferAwaited(connection) || !TransferResult(connection, &count)) return;
    const DWORD replyLength = PeerRequestAnswer(connection->buffer, count, &pastHandshake, PeerRelayToPrinter);
    if (replyLength == 0) return;
    if (!TransferStart(connection, replyLength, FALSE)) return;
    if (!TransferAwaited(connection) || !TransferResult(connection, &count)) return;
    if (count < sizeof(LONG)) {
      MonLog("Send Size MissMatch Count:%d pCount:%d\n", count, replyLength);
      return;
    }
  }
}

void ClientCountChange(LONG change) {
  EnterCriticalSection(&g_monitor.clientLock);
  g_monitor.clientCount += change;
  if (g_monitor.clientCount == 0) {
    SetEvent(g_monitor.allClientsGone);
  } else {
    ResetEvent(g_monitor.allClientsGone);
  }
  LeaveCriticalSection(&g_monitor.clientLock);
}

DWORD WINAPI PeerWorkerThread(LPVOID argument) {
  PeerConnection* connection = static_cast<PeerConnection*>(argument);
  PeerServe(connection);
  // A transfer still under way is ended before its record goes away with the connection.
  if (connection->transferPending) {
    DWORD count = 0;
    CancelIoEx(reinterpret_cast<HANDLE>(connection->socket), &connection->overlapped);
    GetOverlappedResult(reinterpret_cast<HANDLE>(connection->socket), &connection->overlapped, &count, TRUE);
  }
  closesocket(connection->socket);
  CloseHandle(connection->event);
  free(connection);
  ClientCountChange(-1);
  return 0;
}

// The threads of the connection workers, held by the listener until they have ended. A worker
// counts itself out a few instructions before its thread ends; only the end of the thread says
// that it runs none of the monitor's code any more, and the spooler may unload the monitor as
// soon as shutdown returns.
typedef struct _WorkerThreads {
  HANDLE handles[STATUS_CLIENTS_MAX];
  DWORD count;
} WorkerThreads;

void WorkerThreadForget(WorkerThreads* workers, DWORD index) {
  CloseHandle(workers->handles[index]);
  workers->handles[index] = workers->handles[--workers->count];
}

// Lets go of the threads that have ended and makes room for one more. With every slot taken,
// a worker no longer counted still holds one (ClientRoomLeft said there is room): it is ending.
void WorkerThreadsRoomMake(WorkerThreads* workers) {
  for (DWORD k = 0; k < workers->count;) {
    if (WaitForSingleObject(workers->handles[k], 0) == WAIT_OBJECT_0) {
      WorkerThreadForget(workers, k);
    } else {
      ++k;
    }
  }
  if (workers->count < STATUS_CLIENTS_MAX) return;
  const DWORD ended = WaitForMultipleObjects(workers->count, workers->handles, FALSE, INFINITE);
  if (ended < WAIT_OBJECT_0 + workers->count) WorkerThreadForget(workers, ended - WAIT_OBJECT_0);
}

void WorkerThreadsJoin(WorkerThreads* workers) {
  if (workers->count > 0) WaitForMultipleObjects(workers->count, workers->handles, TRUE, INFINITE);
  while (workers->count > 0) WorkerThreadForget(workers, workers->count - 1);
}

// Whether another connection may have a worker; each costs a thread and descriptors.
BOOL ClientRoomLeft() {
  EnterCriticalSection(&g_monitor.clientLock);
  const LONG count = g_monitor.clientCount;
  LeaveCriticalSection(&g_monitor.clientLock);
  if (count < STATUS_CLIENTS_MAX) return TRUE;
  MonLog("Too Many Clients:%d\n", static_cast<int>(count));
  return FALSE;
}

// Hands an accepted socket to a new worker, counted before it can run; the socket is closed
// when no worker can be made for it or enough connections are served already.
void PeerWorkerStart(SOCKET accepted, WorkerThreads* workers) {
  if (!ClientRoomLeft()) {
    closesocket(accepted);
    return;
  }
  WorkerThreadsRoomMake(workers);
  if (workers->count == STATUS_CLIENTS_MAX) {
    closesocket(accepted);
    return;
  }
  PeerConnection* connection = static_cast<PeerConnection*>(calloc(1, sizeof(PeerConnection)));
  if (connection) {
    connection->socket = accepted;
    connection->event = CreateEventW(NULL, FALSE, FALSE, NULL);
    if (connection->event) connection->thread = CreateThread(NULL, 0, PeerWorkerThread, connection, CREATE_SUSPENDED, NULL);
  }
  if (!connection || !connection->thread) {
    if (connection && connection->event) CloseHandle(connection->event);
    free(connection);
    closesocket(accepted);
    return;
  }
  workers->handles[workers->count++] = connection->thread;
  ClientCountChange(+1);
  ResumeThread(connection->thread);
}

// Binds the first free port of the range; the port, or 0 when none is free.
USHORT ListenPortBind(SOCKET listener) {
  for (int k = 0; k < STATUS_PORT_COUNT; ++k) {
    const USHORT port = static_cast<USHORT>(STATUS_PORT_FIRST + STATUS_PORT_STEP * k);
    SOCKADDR_IN address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      MonLog("Port No:%08x\n", port);
      return port;
    }
    MonLog("1Can't bind Socket port:%08x, Error Code = %d\n", port, WSAGetLastError());
  }
  return 0;
}

LPFN_ACCEPTEX AcceptExtension(SOCKET listener) {
  GUID id = WSAID_ACCEPTEX;
  LPFN_ACCEPTEX acceptEx = NULL;
  DWORD returned = 0;
  if (WSAIoctl(listener, SIO_GET_EXTENSION_FUNCTION_POINTER, &id, sizeof id, &acceptEx, sizeof acceptEx, &returned, NULL, NULL) != 0) {
    return NULL;
  }
  return acceptEx;
}

enum AcceptOutcome { ACCEPT_DONE, ACCEPT_FAILED, ACCEPT_STOPPED };

// One overlapped accept; on ACCEPT_DONE `*accepted` is the connection's socket.
AcceptOutcome AcceptOne(SOCKET listener, LPFN_ACCEPTEX acceptEx, HANDLE acceptEvent, SOCKET* accepted) {
  BYTE addresses[2 * ACCEPT_ADDRESS_AREA];
  SOCKET pending = OverlappedTcpSocket();
  if (pending == INVALID_SOCKET) {
    MonLog("WSASocket Error\n");
    return ACCEPT_FAILED;
  }
  ResetEvent(acceptEvent);
  OVERLAPPED overlapped = {};
  overlapped.hEvent = acceptEvent;
  DWORD received = 0;
  if (!acceptEx(listener, pending, addresses, 0, ACCEPT_ADDRESS_AREA, ACCEPT_ADDRESS_AREA, &received, &overlapped) &&
      WSAGetLastError() != WSA_IO_PENDING) {
    MonLog("MyAcceptEx Error:%d\n", WSAGetLastError());
    closesocket(pending);
    return ACCEPT_FAILED;
  }
  HANDLE waits[2] = {g_monitor.stopEvent, acceptEvent};
  const DWORD woken = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
  DWORD flags = 0;
  if (woken != WAIT_OBJECT_0 + 1) {
    // Closing the socket of the pending accept ends the accept before its record goes.
    closesocket(pending);
    return ACCEPT_STOPPED;
  }
  if (!WSAGetOverlappedResult(listener, &overlapped, &received, FALSE, &flags)) {
    MonLog("MyAcceptEx Error:%d\n", WSAGetLastError());
    closesocket(pending);
    return ACCEPT_FAILED;
  }
  *accepted = pending;
  return ACCEPT_DONE;
}

// Accepts connections until the stop event. A failed accept (out of descriptors or memory, say)
// is tried again after a pause that doubles up to its maximum: the job relay never depends on
// the status server, so the server must not stop the monitor when it cannot serve for a while.
void AcceptLoop(SOCKET listener, LPFN_ACCEPTEX acceptEx, HANDLE acceptEvent, WorkerThreads* workers) {
  DWORD retryMs = STATUS_ACCEPT_RETRY_FIRST_MS;
  for (;;) {
    SOCKET accepted = INVALID_SOCKET;
    const AcceptOutcome outcome = AcceptOne(listener, acceptEx, acceptEvent, &accepted);
    if (outcome == ACCEPT_STOPPED) return;
    if (outcome == ACCEPT_FAILED) {
      MonLog("Accept Retry In:%d\n", static_cast<int>(retryMs));
      if (WaitForSingleObject(g_monitor.stopEvent, retryMs) != WAIT_TIMEOUT) return;
      retryMs = retryMs * 2 < STATUS_ACCEPT_RETRY_MAX_MS ? retryMs * 2 : STATUS_ACCEPT_RETRY_MAX_MS;
      continue;
    }
    retryMs = STATUS_ACCEPT_RETRY_FIRST_MS;
    MonLog("New Client Connected\n");
    PeerWorkerStart(accepted, workers);
  }
}

}  // namespace

DWORD WINAPI StatusListenerThread(LPVOID) {
  SOCKET listener = OverlappedTcpSocket();
  if (listener == INVALID_SOCKET) {
    MonLog("Can't Open Server Socket\n");
    return 0;
  }
  const USHORT port = ListenPortBind(listener);
  if (port == 0) {
    MonLog("Can't bind All Port\n");
    closesocket(listener);
    return 0;
  }
  MonLog(" Bind Port = %d", port);
  if (listen(listener, SOMAXCONN) != 0) {
    MonLog("Can't Listen Socket\n");
    closesocket(listener);
    return 0;
  }
  LPFN_ACCEPTEX acceptEx = AcceptExtension(listener);
  if (!acceptEx) {
    MonLog("Can't Socket WSAIoctl\n");
    closesocket(listener);
    return 0;
  }
  WorkerThreads workers = {};
  HANDLE acceptEvent = CreateEventW(NULL, TRUE, FALSE, NULL);
  if (acceptEvent) {
    AcceptLoop(listener, acceptEx, acceptEvent, &workers);
    CloseHandle(acceptEvent);
  }
  closesocket(listener);
  // Only MyShutdown sets the stop event: every worker sees it at its next wait, and the listener
  // ends after the last of their threads.
  WorkerThreadsJoin(&workers);
  return 0;
}
