// The accept extension: AcceptEx and GetAcceptExSockaddrs, reached through WSAIoctl.
#include <cstring>

#include "files/overlapped_record.h"
#include "net/accept_operation.h"
#include "net/socket_object.h"

using namespace kelo::platform;

namespace {

BOOL WINAPI AcceptExtension(SOCKET sListenSocket, SOCKET sAcceptSocket, PVOID lpOutputBuffer, DWORD dwReceiveDataLength,
                            DWORD dwLocalAddressLength, DWORD dwRemoteAddressLength, LPDWORD lpdwBytesReceived, LPOVERLAPPED lpOverlapped) {
  // Zeroed first, so every failure path leaves it at 0.
  if (lpdwBytesReceived) *lpdwBytesReceived = 0;
  auto listener = SocketFile(sListenSocket);
  if (!listener) return FALSE;
  auto target = SocketFile(sAcceptSocket);
  if (!target) return FALSE;
  if (!lpOutputBuffer || !lpOverlapped) return SocketFail(WSAEFAULT), FALSE;
  // Each address area must hold at least kAcceptAddressMinimum bytes, and a socket cannot accept
  // into itself.
  if (dwLocalAddressLength < kAcceptAddressMinimum || dwRemoteAddressLength < kAcceptAddressMinimum || listener == target) {
    return SocketFail(WSAEINVAL), FALSE;
  }
  std::shared_ptr<EventObject> event;
  // Also refuses a record whose event cannot be resolved.
  if (!OverlappedEvent(*lpOverlapped, &event)) return SocketFail(WSAEINVAL), FALSE;
  AcceptRequest request{
      std::move(listener), std::move(target),    lpOverlapped,         std::move(event), static_cast<std::byte*>(lpOutputBuffer),
      dwReceiveDataLength, dwLocalAddressLength, dwRemoteAddressLength};
  // On success it still returns FALSE with WSA_IO_PENDING, because the accept completes on its own
  // thread, even when a connection is already waiting.
  if (int error = AcceptStart(std::move(request))) return SocketFail(error), FALSE;
  SocketFail(WSA_IO_PENDING);
  return FALSE;
}

void WINAPI AcceptAddresses(PVOID lpOutputBuffer, DWORD dwReceiveDataLength, DWORD dwLocalAddressLength, DWORD,
                            struct sockaddr** LocalSockaddr, LPINT LocalSockaddrLength, struct sockaddr** RemoteSockaddr,
                            LPINT RemoteSockaddrLength) {
  // The address areas follow the receive area, the remote one after the local one. Example: a
  // receive length of 0 and a local length of 32 put the local address at offset 0 and the remote
  // one at 32. Both lengths are reported as sizeof(SOCKADDR_IN), whatever the areas' sizes.
  auto* areas = static_cast<BYTE*>(lpOutputBuffer) + dwReceiveDataLength;
  *LocalSockaddr = reinterpret_cast<struct sockaddr*>(areas);
  *LocalSockaddrLength = sizeof(SOCKADDR_IN);
  *RemoteSockaddr = reinterpret_cast<struct sockaddr*>(areas + dwLocalAddressLength);
  *RemoteSockaddrLength = sizeof(SOCKADDR_IN);
}

constexpr GUID kAcceptExId = WSAID_ACCEPTEX;
constexpr GUID kGetAcceptExSockaddrsId = WSAID_GETACCEPTEXSOCKADDRS;

bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

KELO_IMPORT int WINAPI WSAIoctl(SOCKET s, DWORD dwIoControlCode, LPVOID lpvInBuffer, DWORD cbInBuffer, LPVOID lpvOutBuffer,
                                DWORD cbOutBuffer, LPDWORD lpcbBytesReturned, LPWSAOVERLAPPED lpOverlapped,
                                LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine) {
  if (!SocketFile(s)) return SOCKET_ERROR;
  // Only the synchronous form is handled; overlapped or completion-routine calls fail with
  // WSAEOPNOTSUPP.
  if (lpOverlapped || lpCompletionRoutine) return SocketFail(WSAEOPNOTSUPP);
  if (dwIoControlCode != SIO_GET_EXTENSION_FUNCTION_POINTER) return SocketFail(WSAEOPNOTSUPP);
  if (!lpvInBuffer || cbInBuffer < sizeof(GUID) || !lpvOutBuffer || cbOutBuffer < sizeof(void*) || !lpcbBytesReturned) {
    return SocketFail(WSAEFAULT);
  }
  GUID id;
  // Copied out, because the caller's buffer need not be aligned for a GUID.
  std::memcpy(&id, lpvInBuffer, sizeof id);
  if (SameGuid(id, kAcceptExId)) {
    const LPFN_ACCEPTEX function = AcceptExtension;
    std::memcpy(lpvOutBuffer, &function, sizeof function);
  } else if (SameGuid(id, kGetAcceptExSockaddrsId)) {
    const LPFN_GETACCEPTEXSOCKADDRS function = AcceptAddresses;
    std::memcpy(lpvOutBuffer, &function, sizeof function);
  } else {
    return SocketFail(WSAEINVAL);
  }
  *lpcbBytesReturned = sizeof(void*);
  return 0;
}
