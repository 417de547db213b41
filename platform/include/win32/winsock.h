// Windows Sockets 2 as the system uses it: IPv4 TCP and UDP sockets with overlapped sends,
// receives and accepts signalled through events, address lookup, and the error codes.
#pragma once

#include "win32/base.h"
#include "win32/files.h"
#include "win32/guid.h"
#include "win32/winsock_errors.h"

typedef UINT_PTR SOCKET;
#define INVALID_SOCKET (~static_cast<SOCKET>(0))
#define SOCKET_ERROR (-1)

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128

// The x64 layout: the two counts and the vendor pointer come before the texts.
typedef struct WSAData {
  WORD wVersion;
  WORD wHighVersion;
  unsigned short iMaxSockets;
  unsigned short iMaxUdpDg;
  char* lpVendorInfo;
  char szDescription[WSADESCRIPTION_LEN + 1];
  char szSystemStatus[WSASYS_STATUS_LEN + 1];
} WSADATA, *LPWSADATA;

static_assert(sizeof(WSADATA) == 408);
static_assert(offsetof(WSADATA, lpVendorInfo) == 8 && offsetof(WSADATA, szDescription) == 16 && offsetof(WSADATA, szSystemStatus) == 273);

typedef unsigned short u_short;
typedef unsigned short ADDRESS_FAMILY;

#define AF_UNSPEC 0
#define AF_INET 2
#define SOCK_STREAM 1
#define SOCK_DGRAM 2
#define IPPROTO_TCP 6
#define IPPROTO_UDP 17
#define SOMAXCONN 0x7fffffff

#define INADDR_ANY 0x00000000UL
#define INADDR_LOOPBACK 0x7f000001UL
#define INADDR_NONE 0xffffffffUL

typedef struct in_addr {
  ULONG s_addr;  // network byte order
} IN_ADDR;

typedef struct sockaddr {
  ADDRESS_FAMILY sa_family;
  char sa_data[14];
} SOCKADDR;

typedef struct sockaddr_in {
  ADDRESS_FAMILY sin_family;
  USHORT sin_port;  // network byte order
  IN_ADDR sin_addr;
  char sin_zero[8];
} SOCKADDR_IN;

static_assert(sizeof(SOCKADDR) == 16 && sizeof(SOCKADDR_IN) == 16 && offsetof(SOCKADDR_IN, sin_addr) == 4);

typedef struct _WSABUF {
  ULONG len;
  char* buf;
} WSABUF, *LPWSABUF;

static_assert(sizeof(WSABUF) == 16 && offsetof(WSABUF, buf) == 8);

typedef OVERLAPPED WSAOVERLAPPED;
typedef OVERLAPPED* LPWSAOVERLAPPED;
typedef void(WINAPI* LPWSAOVERLAPPED_COMPLETION_ROUTINE)(DWORD dwError, DWORD cbTransferred, LPWSAOVERLAPPED lpOverlapped, DWORD dwFlags);
typedef unsigned int GROUP;
typedef struct _WSAPROTOCOL_INFOA WSAPROTOCOL_INFOA, *LPWSAPROTOCOL_INFOA;
typedef struct _WSAPROTOCOL_INFOW WSAPROTOCOL_INFOW, *LPWSAPROTOCOL_INFOW;

#define WSA_FLAG_OVERLAPPED 0x01

typedef HANDLE WSAEVENT;
#define WSA_INVALID_EVENT (static_cast<WSAEVENT>(NULL))
#define WSA_WAIT_EVENT_0 0u
#define WSA_WAIT_FAILED 0xFFFFFFFFu
#define WSA_WAIT_TIMEOUT 258u
#define WSA_INFINITE 0xFFFFFFFFu
#define WSA_MAXIMUM_WAIT_EVENTS 64

#define SOL_SOCKET 0xffff
#define SO_REUSEADDR 0x0004
#define SO_BROADCAST 0x0020
#define SO_RCVTIMEO 0x1006
#define SO_UPDATE_ACCEPT_CONTEXT 0x700B

#define IPPROTO_IP 0
#define IP_MULTICAST_TTL 10

#define SD_RECEIVE 0
#define SD_SEND 1
#define SD_BOTH 2

#define IOC_INOUT 0xC0000000u
#define IOC_WS2 0x08000000u
#define SIO_GET_EXTENSION_FUNCTION_POINTER (IOC_INOUT | IOC_WS2 | 6u)

// The accept extension, reached through SIO_GET_EXTENSION_FUNCTION_POINTER.
// clang-format off
#define WSAID_ACCEPTEX {0xb5367df1, 0xcbac, 0x11cf, {0x95, 0xca, 0x00, 0x80, 0x5f, 0x48, 0xa1, 0x92}}
#define WSAID_GETACCEPTEXSOCKADDRS {0xb5367df2, 0xcbac, 0x11cf, {0x95, 0xca, 0x00, 0x80, 0x5f, 0x48, 0xa1, 0x92}}
// clang-format on
typedef BOOL(WINAPI* LPFN_ACCEPTEX)(SOCKET sListenSocket, SOCKET sAcceptSocket, PVOID lpOutputBuffer, DWORD dwReceiveDataLength,
                                    DWORD dwLocalAddressLength, DWORD dwRemoteAddressLength, LPDWORD lpdwBytesReceived,
                                    LPOVERLAPPED lpOverlapped);
typedef void(WINAPI* LPFN_GETACCEPTEXSOCKADDRS)(PVOID lpOutputBuffer, DWORD dwReceiveDataLength, DWORD dwLocalAddressLength,
                                                DWORD dwRemoteAddressLength, struct sockaddr** LocalSockaddr, LPINT LocalSockaddrLength,
                                                struct sockaddr** RemoteSockaddr, LPINT RemoteSockaddrLength);

typedef struct addrinfo {
  int ai_flags;
  int ai_family;
  int ai_socktype;
  int ai_protocol;
  size_t ai_addrlen;
  char* ai_canonname;
  struct sockaddr* ai_addr;
  struct addrinfo* ai_next;
} ADDRINFOA, *PADDRINFOA;

static_assert(sizeof(ADDRINFOA) == 48 && offsetof(ADDRINFOA, ai_addr) == 32);

// Starts the library for the caller (counted): 0, or the error code itself (the thread's
// last error is not the report). Versions below 1.0 are refused; above 2.2 get 2.2.
KELO_IMPORT int WINAPI WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData);
// Ends one start; SOCKET_ERROR with WSANOTINITIALISED when none is left.
KELO_IMPORT int WINAPI WSACleanup(void);
KELO_IMPORT int WINAPI WSAGetLastError(void);
KELO_IMPORT void WINAPI WSASetLastError(int iError);

// Calls whose names the host's C library has too are exported under a prefix, and reached
// by their Winsock names through the inline forwarders at the end of this header.

// IPv4 only. Every socket can take overlapped calls, as sockets made by socket() can.
KELO_IMPORT SOCKET WINAPI KeloWsSocket(int af, int type, int protocol);
KELO_IMPORT SOCKET WINAPI WSASocketA(int af, int type, int protocol, LPWSAPROTOCOL_INFOA lpProtocolInfo, GROUP g, DWORD dwFlags);
KELO_IMPORT SOCKET WINAPI WSASocketW(int af, int type, int protocol, LPWSAPROTOCOL_INFOW lpProtocolInfo, GROUP g, DWORD dwFlags);
// Ends what is pending on the socket (an accept into it or on it, sends, receives) as aborted.
KELO_IMPORT int WINAPI closesocket(SOCKET s);
// A TCP address in TIME_WAIT can be bound again at once, as on Windows; one in use cannot.
KELO_IMPORT int WINAPI KeloWsBind(SOCKET s, const struct sockaddr* name, int namelen);
KELO_IMPORT int WINAPI KeloWsListen(SOCKET s, int backlog);
// Waits until the connection is made or refused.
KELO_IMPORT int WINAPI KeloWsConnect(SOCKET s, const struct sockaddr* name, int namelen);
KELO_IMPORT int WINAPI KeloWsShutdown(SOCKET s, int how);
KELO_IMPORT int WINAPI KeloWsGetSockName(SOCKET s, struct sockaddr* name, int* namelen);
// SOL_SOCKET with SO_REUSEADDR, SO_BROADCAST or SO_UPDATE_ACCEPT_CONTEXT, IPPROTO_IP with
// IP_MULTICAST_TTL (an int); others WSAENOPROTOOPT.
KELO_IMPORT int WINAPI KeloWsSetSockOpt(SOCKET s, int level, int optname, const char* optval, int optlen);
// SIO_GET_EXTENSION_FUNCTION_POINTER for WSAID_ACCEPTEX and WSAID_GETACCEPTEXSOCKADDRS.
KELO_IMPORT int WINAPI WSAIoctl(SOCKET s, DWORD dwIoControlCode, LPVOID lpvInBuffer, DWORD cbInBuffer, LPVOID lpvOutBuffer,
                                DWORD cbOutBuffer, LPDWORD lpcbBytesReturned, LPWSAOVERLAPPED lpOverlapped,
                                LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine);

// One buffer per call. Overlapped transfers complete through the record's event; completion
// routines are not supported (WSAEOPNOTSUPP). A receive that finds the peer gone completes
// with 0 bytes.
KELO_IMPORT int WINAPI WSASend(SOCKET s, LPWSABUF lpBuffers, DWORD dwBufferCount, LPDWORD lpNumberOfBytesSent, DWORD dwFlags,
                               LPWSAOVERLAPPED lpOverlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine);
// A datagram to 255.255.255.255 goes to each address of the machine's discovery network
// instead (ROOT/discovery-network), never to the real broadcast address. Waits for the send.
KELO_IMPORT int WINAPI KeloWsSendTo(SOCKET s, const char* buf, int len, int flags, const struct sockaddr* to, int tolen);
KELO_IMPORT int WINAPI WSARecv(SOCKET s, LPWSABUF lpBuffers, DWORD dwBufferCount, LPDWORD lpNumberOfBytesRecvd, LPDWORD lpFlags,
                               LPWSAOVERLAPPED lpOverlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine);
KELO_IMPORT BOOL WINAPI WSAGetOverlappedResult(SOCKET s, LPWSAOVERLAPPED lpOverlapped, LPDWORD lpcbTransfer, BOOL fWait, LPDWORD lpdwFlags);

KELO_IMPORT WSAEVENT WINAPI WSACreateEvent(void);
KELO_IMPORT BOOL WINAPI WSACloseEvent(WSAEVENT hEvent);
KELO_IMPORT BOOL WINAPI WSASetEvent(WSAEVENT hEvent);
KELO_IMPORT BOOL WINAPI WSAResetEvent(WSAEVENT hEvent);
KELO_IMPORT DWORD WINAPI WSAWaitForMultipleEvents(DWORD cEvents, const WSAEVENT* lphEvents, BOOL fWaitAll, DWORD dwTimeout,
                                                  BOOL fAlertable);

// IPv4 addresses of a host name or a dotted address; no service names, numbers only.
KELO_IMPORT INT WINAPI KeloWsGetAddrInfo(PCSTR pNodeName, PCSTR pServiceName, const ADDRINFOA* pHints, PADDRINFOA* ppResult);
KELO_IMPORT VOID WINAPI KeloWsFreeAddrInfo(PADDRINFOA pAddrInfo);
KELO_IMPORT ULONG WINAPI KeloWsInetAddr(const char* cp);

inline SOCKET socket(int af, int type, int protocol) { return KeloWsSocket(af, type, protocol); }
inline int bind(SOCKET s, const struct sockaddr* name, int namelen) { return KeloWsBind(s, name, namelen); }
inline int listen(SOCKET s, int backlog) { return KeloWsListen(s, backlog); }
inline int connect(SOCKET s, const struct sockaddr* name, int namelen) { return KeloWsConnect(s, name, namelen); }
inline int sendto(SOCKET s, const char* buf, int len, int flags, const struct sockaddr* to, int tolen) {
  return KeloWsSendTo(s, buf, len, flags, to, tolen);
}
inline int shutdown(SOCKET s, int how) { return KeloWsShutdown(s, how); }
inline int getsockname(SOCKET s, struct sockaddr* name, int* namelen) { return KeloWsGetSockName(s, name, namelen); }
inline int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen) {
  return KeloWsSetSockOpt(s, level, optname, optval, optlen);
}
inline INT getaddrinfo(PCSTR pNodeName, PCSTR pServiceName, const ADDRINFOA* pHints, PADDRINFOA* ppResult) {
  return KeloWsGetAddrInfo(pNodeName, pServiceName, pHints, ppResult);
}
inline VOID freeaddrinfo(PADDRINFOA pAddrInfo) { KeloWsFreeAddrInfo(pAddrInfo); }
inline ULONG inet_addr(const char* cp) { return KeloWsInetAddr(cp); }

// Network byte order is big-endian; this machine is little-endian, as every Windows machine.
constexpr u_short htons(u_short value) { return static_cast<u_short>((value << 8) | (value >> 8)); }
constexpr u_short ntohs(u_short value) { return htons(value); }
constexpr ULONG htonl(ULONG value) { return ((value & 0xFFu) << 24) | ((value & 0xFF00u) << 8) | ((value >> 8) & 0xFF00u) | (value >> 24); }
constexpr ULONG ntohl(ULONG value) { return htonl(value); }
