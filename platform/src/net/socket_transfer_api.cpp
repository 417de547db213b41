// Sends and receives: the file layer's overlapped writes and reads on the socket's handle,
// with their results told in Winsock's terms.
#include "net/socket_object.h"
#include "win32/errors.h"
#include "win32/sync.h"

using namespace kelo::platform;

namespace {

// What a failed file transfer means on a socket; 0 when it is a success after all.
int WinsockErrorOfTransfer(DWORD error, bool receive) {
  switch (error) {
    case ERROR_SUCCESS: return 0;
    case ERROR_HANDLE_EOF: return receive ? 0 : WSAECONNRESET;  // the peer closed: a receive of 0 bytes
    case ERROR_BROKEN_PIPE: return WSAECONNRESET;
    case ERROR_INVALID_HANDLE: return WSAENOTSOCK;
    case ERROR_NOACCESS: return WSAEFAULT;
    case ERROR_INVALID_PARAMETER: return WSAEINVAL;
    default: return static_cast<int>(error);  // pending, incomplete and aborted share their numbers
  }
}

int Transfer(SOCKET s, LPWSABUF buffers, DWORD count, LPDWORD transferred, LPWSAOVERLAPPED overlapped,
             LPWSAOVERLAPPED_COMPLETION_ROUTINE routine, bool receive) {
  if (transferred) *transferred = 0;
  auto file = SocketFile(s);
  if (!file) return SOCKET_ERROR;
  if (routine) return SocketFail(WSAEOPNOTSUPP);
  if (!buffers || count == 0) return SocketFail(WSAEINVAL);
  if (count != 1) return SocketFail(WSAEOPNOTSUPP);
  file.reset();

  HANDLE handle = reinterpret_cast<HANDLE>(s);
  OVERLAPPED own{};
  if (!overlapped) {
    own.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!own.hEvent) return SocketFail(WSAENOBUFS);
  }
  OVERLAPPED* record = overlapped ? overlapped : &own;
  DWORD done = 0;
  BOOL started = receive ? ReadFile(handle, buffers[0].buf, buffers[0].len, &done, record)
                         : WriteFile(handle, buffers[0].buf, buffers[0].len, &done, record);
  DWORD error = started ? ERROR_SUCCESS : GetLastError();
  if (!overlapped) {
    // A call without a record waits for its own transfer.
    if (error == ERROR_IO_PENDING) error = GetOverlappedResult(handle, &own, &done, TRUE) ? ERROR_SUCCESS : GetLastError();
    CloseHandle(own.hEvent);
  }
  if (int wsaError = WinsockErrorOfTransfer(error, receive)) return SocketFail(wsaError);
  if (transferred) *transferred = done;
  return 0;
}

}  // namespace

KELO_IMPORT int WINAPI WSASend(SOCKET s, LPWSABUF lpBuffers, DWORD dwBufferCount, LPDWORD lpNumberOfBytesSent, DWORD,
                               LPWSAOVERLAPPED lpOverlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine) {
  return Transfer(s, lpBuffers, dwBufferCount, lpNumberOfBytesSent, lpOverlapped, lpCompletionRoutine, false);
}

KELO_IMPORT int WINAPI WSARecv(SOCKET s, LPWSABUF lpBuffers, DWORD dwBufferCount, LPDWORD lpNumberOfBytesRecvd, LPDWORD lpFlags,
                               LPWSAOVERLAPPED lpOverlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine) {
  if (lpFlags) *lpFlags = 0;
  return Transfer(s, lpBuffers, dwBufferCount, lpNumberOfBytesRecvd, lpOverlapped, lpCompletionRoutine, true);
}

KELO_IMPORT BOOL WINAPI WSAGetOverlappedResult(SOCKET s, LPWSAOVERLAPPED lpOverlapped, LPDWORD lpcbTransfer, BOOL fWait,
                                               LPDWORD lpdwFlags) {
  if (lpdwFlags) *lpdwFlags = 0;
  if (!lpOverlapped || !lpcbTransfer) return SocketFail(WSAEFAULT), FALSE;
  DWORD done = 0;
  const DWORD error = GetOverlappedResult(reinterpret_cast<HANDLE>(s), lpOverlapped, &done, fWait) ? ERROR_SUCCESS : GetLastError();
  *lpcbTransfer = done;
  // The record does not say which way it went; only a receive can end at the peer's close.
  if (int wsaError = WinsockErrorOfTransfer(error, true)) return SocketFail(wsaError), FALSE;
  return TRUE;
}
