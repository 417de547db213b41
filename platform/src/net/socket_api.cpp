// Making, naming, connecting and closing sockets.
#include <cstring>

#include "files/file_handle.h"
#include "kernel/handle_table.h"
#include "net/accept_operation.h"
#include "net/discovery_network.h"
#include "net/host_socket.h"
#include "net/machine_loopback.h"
#include "net/socket_library.h"
#include "net/socket_object.h"
#include "win32/sync.h"

using namespace kelo::platform;

namespace {

// The checks run in this order: library started, family, type, then protocol. A protocol of 0 or
// the one matching the type is accepted. On success the host descriptor is wrapped in a file
// handle whose value is the SOCKET, and the last error is cleared.
SOCKET SocketOpen(int af, int type, int protocol) {
  // The comma operator sets the last error first, then yields INVALID_SOCKET.
  if (!SocketLibraryStarted()) return SocketFail(WSANOTINITIALISED), INVALID_SOCKET;
  if (af != AF_INET) return SocketFail(WSAEAFNOSUPPORT), INVALID_SOCKET;
  const bool stream = type == SOCK_STREAM;
  if (!stream && type != SOCK_DGRAM) return SocketFail(WSAESOCKTNOSUPPORT), INVALID_SOCKET;
  if (protocol != 0 && protocol != (stream ? IPPROTO_TCP : IPPROTO_UDP)) return SocketFail(WSAEPROTONOSUPPORT), INVALID_SOCKET;
  int error = 0;
  const int fd = HostSocketOpen(stream, &error);
  if (fd < 0) return SocketFail(error), INVALID_SOCKET;
  HANDLE handle = FileHandleFromDescriptor(fd, true);
  if (handle == INVALID_HANDLE_VALUE) return SocketFail(WSAENOBUFS), INVALID_SOCKET;
  SetLastError(ERROR_SUCCESS);
  return reinterpret_cast<SOCKET>(handle);
}

// The host IPv4 endpoint of an address argument; false with the Winsock error set when it is not one.
bool EndpointOf(const struct sockaddr* name, int namelen, Ipv4Endpoint* endpoint) {
  // Rejects a name shorter than a sockaddr_in. The bytes are then copied into a local sockaddr_in
  // rather than read in place.
  if (!name || namelen < static_cast<int>(sizeof(SOCKADDR_IN))) return SocketFail(WSAEFAULT), false;
  SOCKADDR_IN address;
  std::memcpy(&address, name, sizeof address);
  if (address.sin_family != AF_INET) return SocketFail(WSAEAFNOSUPPORT), false;
  *endpoint = MachineEndpointToHost(Ipv4Endpoint{address.sin_addr.s_addr, address.sin_port});
  return true;
}

}  // namespace

KELO_IMPORT SOCKET WINAPI KeloWsSocket(int af, int type, int protocol) { return SocketOpen(af, type, protocol); }

KELO_IMPORT SOCKET WINAPI WSASocketA(int af, int type, int protocol, LPWSAPROTOCOL_INFOA lpProtocolInfo, GROUP, DWORD) {
  // Protocol info is not supported; the group and flags arguments are ignored.
  if (lpProtocolInfo) return SocketFail(WSAEINVAL), INVALID_SOCKET;
  return SocketOpen(af, type, protocol);
}

KELO_IMPORT SOCKET WINAPI WSASocketW(int af, int type, int protocol, LPWSAPROTOCOL_INFOW lpProtocolInfo, GROUP, DWORD) {
  if (lpProtocolInfo) return SocketFail(WSAEINVAL), INVALID_SOCKET;
  return SocketOpen(af, type, protocol);
}

KELO_IMPORT int WINAPI closesocket(SOCKET s) {
  auto file = SocketFile(s);
  if (!file) return SOCKET_ERROR;
  AcceptCancelFor(*file);
  // Drops this call's reference before CloseHandle, so the call does not hold the file object
  // while the handle closes.
  file.reset();
  return CloseHandle(reinterpret_cast<HANDLE>(s)) ? 0 : SocketFail(WSAENOTSOCK);
}

KELO_IMPORT int WINAPI KeloWsBind(SOCKET s, const struct sockaddr* name, int namelen) {
  auto file = SocketFile(s);
  Ipv4Endpoint endpoint;
  if (!file || !EndpointOf(name, namelen, &endpoint)) return SOCKET_ERROR;
  return SocketResult(HostSocketBind(file->descriptor, endpoint));
}

KELO_IMPORT int WINAPI KeloWsListen(SOCKET s, int backlog) {
  auto file = SocketFile(s);
  if (!file) return SOCKET_ERROR;
  return SocketResult(HostSocketListen(file->descriptor, backlog));
}

KELO_IMPORT int WINAPI KeloWsConnect(SOCKET s, const struct sockaddr* name, int namelen) {
  auto file = SocketFile(s);
  Ipv4Endpoint endpoint;
  if (!file || !EndpointOf(name, namelen, &endpoint)) return SOCKET_ERROR;
  return SocketResult(HostSocketConnect(file->descriptor, endpoint));
}

// The flags argument is ignored.
KELO_IMPORT int WINAPI KeloWsSendTo(SOCKET s, const char* buf, int len, int, const struct sockaddr* to, int tolen) {
  auto file = SocketFile(s);
  if (!file) return SOCKET_ERROR;
  if (!buf || len < 0) return SocketFail(WSAEFAULT);
  if (!to || tolen < static_cast<int>(sizeof(SOCKADDR_IN))) return SocketFail(WSAEFAULT);
  SOCKADDR_IN address;
  std::memcpy(&address, to, sizeof address);
  if (address.sin_family != AF_INET) return SocketFail(WSAEAFNOSUPPORT);
  if (address.sin_addr.s_addr != INADDR_NONE) {
    const Ipv4Endpoint endpoint = MachineEndpointToHost(Ipv4Endpoint{address.sin_addr.s_addr, address.sin_port});
    if (int error = HostSocketSendTo(file->descriptor, buf, len, endpoint)) return SocketFail(error);
    return len;
  }
  // The broadcast counts as sent when one address of the network took it.
  int error = WSAENETUNREACH;
  for (uint32_t host : MachineDiscoveryNetwork()) {
    // Every address is tried even after one succeeds. If none takes the datagram, the result is
    // WSAENETUNREACH whatever the individual errors were.
    if (HostSocketSendTo(file->descriptor, buf, len, Ipv4Endpoint{host, address.sin_port}) == 0) error = 0;
  }
  return error ? SocketFail(error) : len;
}

KELO_IMPORT int WINAPI KeloWsShutdown(SOCKET s, int how) {
  auto file = SocketFile(s);
  if (!file) return SOCKET_ERROR;
  return SocketResult(HostSocketShutdown(file->descriptor, how));
}

KELO_IMPORT int WINAPI KeloWsGetSockName(SOCKET s, struct sockaddr* name, int* namelen) {
  auto file = SocketFile(s);
  if (!file) return SOCKET_ERROR;
  // namelen must have room for a sockaddr_in; it is set to that size on success.
  if (!name || !namelen || *namelen < static_cast<int>(sizeof(SOCKADDR_IN))) return SocketFail(WSAEFAULT);
  Ipv4Endpoint endpoint;
  if (int error = HostSocketLocalName(file->descriptor, &endpoint)) return SocketFail(error);
  SOCKADDR_IN address{};
  address.sin_family = AF_INET;
  address.sin_port = endpoint.port;
  // The machine's host loopback address shows as 127.0.0.1.
  address.sin_addr.s_addr = MachineAddressFromHost(endpoint.address);
  std::memcpy(name, &address, sizeof address);
  *namelen = sizeof address;
  return 0;
}

KELO_IMPORT int WINAPI KeloWsSetSockOpt(SOCKET s, int level, int optname, const char* optval, int optlen) {
  auto file = SocketFile(s);
  if (!file) return SOCKET_ERROR;
  // The only IPPROTO_IP option handled is the multicast TTL, read as an int. Other IP options fail
  // below.
  if (level == IPPROTO_IP && optname == IP_MULTICAST_TTL) {
    if (!optval || optlen < static_cast<int>(sizeof(int))) return SocketFail(WSAEFAULT);
    int ttl;
    std::memcpy(&ttl, optval, sizeof ttl);
    return SocketResult(HostSocketSetMulticastTtl(file->descriptor, ttl));
  }
  if (level != SOL_SOCKET) return SocketFail(WSAENOPROTOOPT);
  // The accepted socket already carries everything the listening one would give it.
  if (optname == SO_UPDATE_ACCEPT_CONTEXT) return 0;
  if (!optval || optlen < static_cast<int>(sizeof(BOOL))) return SocketFail(WSAEFAULT);
  BOOL on;
  std::memcpy(&on, optval, sizeof on);
  // Any nonzero BOOL turns the option on. Options other than reuse-address and broadcast get
  // WSAENOPROTOOPT from HostSocketSetFlag.
  return SocketResult(HostSocketSetFlag(file->descriptor, optname, on != FALSE));
}
