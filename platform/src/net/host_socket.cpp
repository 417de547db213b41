/*
 * Implements the host socket layer on Linux sockets. Each call builds a sockaddr_in from an
 * Ipv4Endpoint that is already in network byte order, and returns 0 or a Winsock error translated
 * from errno. HostSocketBind and HostSocketListen share a use of SO_REUSEADDR, so that TIME_WAIT
 * connections do not block a rebind, as on Windows. HostSocketConnect makes the non-blocking
 * connect wait by polling, and HostResolveIpv4 maps getaddrinfo failures to Winsock host errors.
 */
#include "net/host_socket.h"

#include <cerrno>
#include <cstring>

#include "win32/winsock_errors.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kelo::platform {
namespace {

// These are Winsock's values for SO_REUSEADDR and SO_BROADCAST. Callers pass Winsock's numbers,
// which HostSocketSetFlag maps to Linux's constants.
constexpr int kWinsockReuseAddress = 0x0004;
constexpr int kWinsockBroadcast = 0x0020;

// No byte-order conversion happens here, because both fields are already in network order.
sockaddr_in HostAddress(Ipv4Endpoint endpoint) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = endpoint.port;
  address.sin_addr.s_addr = endpoint.address;
  return address;
}

// This reads errno, so it must be called right after the failed call, before anything else can
// change errno.
int Result(int status) { return status == 0 ? 0 : WinsockErrorFromErrno(errno); }

}  // namespace

// Any errno value not listed falls back to WSAEINVAL. EPIPE is reported as a connection reset.
int WinsockErrorFromErrno(int error) {
  switch (error) {
    case 0: return 0;
    case EINTR: return WSAEINTR;
    case EBADF: return WSAENOTSOCK;
    case EACCES:
    case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    case EAGAIN: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEINPROGRESS;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EMSGSIZE: return WSAEMSGSIZE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ECONNABORTED: return WSAECONNABORTED;
    case EPIPE:
    case ECONNRESET: return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSAEINVAL;
  }
}

int HostSocketOpen(bool stream, int* error) {
  // Every socket is non-blocking, so HostSocketConnect waits on its own. SOCK_CLOEXEC keeps the
  // descriptor from passing to programs this process executes.
  const int fd = ::socket(AF_INET, (stream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  *error = fd < 0 ? WinsockErrorFromErrno(errno) : 0;
  return fd;
}

int HostSocketBind(int fd, Ipv4Endpoint endpoint) {
  const sockaddr_in address = HostAddress(endpoint);
  const auto* name = reinterpret_cast<const sockaddr*>(&address);
  if (::bind(fd, name, sizeof address) == 0) return 0;
  // Any failure other than "address in use" is final.
  if (errno != EADDRINUSE) return WinsockErrorFromErrno(errno);
  // Windows binds a TCP address whose old connections linger in TIME_WAIT, Linux only when
  // both sides asked (see HostSocketListen). Asking lets those through and nothing else: a
  // socket bound there without the option, or one listening, still holds the address.
  int type = 0;
  socklen_t length = sizeof type;
  const int on = 1;
  // Only stream sockets are retried. For a datagram socket, or when querying or setting the option
  // fails, the first bind's WSAEADDRINUSE stands.
  if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM ||
      setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
    return WSAEADDRINUSE;
  }
  const int bound = ::bind(fd, name, sizeof address);
  // errno is saved before the following setsockopt can overwrite it.
  const int error = errno;
  // Only for this bind: a socket that keeps it lets a later one share the address.
  const int off = 0;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &off, sizeof off);
  return bound == 0 ? 0 : WinsockErrorFromErrno(error);
}

int HostSocketListen(int fd, int backlog) {
  // The connections it accepts inherit the option, so that their TIME_WAIT never holds the
  // address against a later bind (HostSocketBind).
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // A negative backlog means the system maximum.
  return Result(::listen(fd, backlog < 0 ? SOMAXCONN : backlog));
}

int HostSocketConnect(int fd, Ipv4Endpoint endpoint) {
  const sockaddr_in address = HostAddress(endpoint);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return 0;
  // A non-blocking connect normally returns EINPROGRESS; any other error is final.
  if (errno != EINPROGRESS) return WinsockErrorFromErrno(errno);
  pollfd wait{fd, POLLOUT, 0};
  // Waits with no timeout until the socket is writable, retrying when a signal interrupts the
  // wait.
  while (poll(&wait, 1, -1) < 0) {
    if (errno != EINTR) return WinsockErrorFromErrno(errno);
  }
  int error = 0;
  socklen_t length = sizeof error;
  // SO_ERROR holds the outcome of the connect. For example, 0 means connected, and ECONNREFUSED
  // becomes WSAECONNREFUSED.
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return WinsockErrorFromErrno(errno);
  return WinsockErrorFromErrno(error);
}

int HostSocketShutdown(int fd, int how) {
  // how is an index: 0 stops receives, 1 stops sends, 2 stops both. Any other value is rejected.
  static constexpr int kHow[] = {SHUT_RD, SHUT_WR, SHUT_RDWR};
  if (how < 0 || how > 2) return WSAEINVAL;
  return Result(::shutdown(fd, kHow[how]));
}

int HostSocketLocalName(int fd, Ipv4Endpoint* endpoint) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return WinsockErrorFromErrno(errno);
  // Both fields are copied unchanged, since they are already in network order.
  endpoint->address = address.sin_addr.s_addr;
  endpoint->port = address.sin_port;
  return 0;
}

int HostSocketSetFlag(int fd, int option, bool on) {
  const int value = on ? 1 : 0;
  if (option == kWinsockReuseAddress) return Result(setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &value, sizeof value));
  if (option == kWinsockBroadcast) return Result(setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &value, sizeof value));
  return WSAENOPROTOOPT;
}

int HostSocketSetMulticastTtl(int fd, int ttl) { return Result(setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl)); }

int HostSocketSendTo(int fd, const void* data, int length, Ipv4Endpoint endpoint) {
  const sockaddr_in address = HostAddress(endpoint);
  // MSG_NOSIGNAL turns a send on a broken connection into an EPIPE error instead of a SIGPIPE
  // signal.
  const ssize_t sent =
      ::sendto(fd, data, static_cast<size_t>(length), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  // Only a send of all length bytes counts as success.
  return sent == length ? 0 : WinsockErrorFromErrno(errno);
}

int HostResolveIpv4(const std::string& name, std::vector<uint32_t>* addresses) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // A single socket type gives one entry per address instead of one per socket type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int status = ::getaddrinfo(name.c_str(), nullptr, &hints, &found);
  if (status != 0) {
    switch (status) {
      case EAI_AGAIN: return WSATRY_AGAIN;
      case EAI_FAIL: return WSANO_RECOVERY;
      case EAI_MEMORY: return WSAENOBUFS;
      case EAI_NODATA: return WSANO_DATA;
      default: return WSAHOST_NOT_FOUND;
    }
  }
  for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
    // With the AF_INET hint, every ai_addr is a sockaddr_in, and s_addr is already in network
    // order. Entries are appended after anything the vector already holds.
    addresses->push_back(reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr);
  }
  ::freeaddrinfo(found);
  // A resolver success with no entries is reported as WSANO_DATA.
  return addresses->empty() ? WSANO_DATA : 0;
}

}  // namespace kelo::platform
