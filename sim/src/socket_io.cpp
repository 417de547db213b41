/*
 * Gives nonblocking Unix-domain stream sockets for listening, connecting and accepting, plus read,
 * write and wait loops over them. Each loop first tries recv or send with MSG_DONTWAIT and only
 * calls poll() when the call would block. A second descriptor, stopFd, is polled with every wait,
 * so making it readable cancels any wait in progress and returns kStopped. Peer resets and end of
 * stream are reported as kClosed, other errors as kFailed, and an expired wait as kTimedOut.
 */
#include "kelosim/socket_io.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kelo::sim {
namespace {

constexpr int kListenBacklog = 16;

std::string SystemError(const std::string& what, int error) { return what + ": " + std::strerror(error); }

// Fails when the path is empty or cannot fit in sun_path together with its terminating NUL, which
// the memcpy below copies.
bool AddressMake(const std::string& path, sockaddr_un* address, std::string* error) {
  *address = sockaddr_un{};
  address->sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address->sun_path) {
    *error = "socket path must be 1 to " + std::to_string(sizeof address->sun_path - 1) + " bytes: " + path;
    return false;
  }
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

UniqueFd Connect(const sockaddr_un& address) {
  UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return fd;
  // errno is saved around Reset() because closing the socket may overwrite it, and UnixListen and
  // UnixConnect read errno after this returns.
  if (connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int error = errno;
    fd.Reset();
    errno = error;
  }
  return fd;
}

// Remaining real time to a deadline for poll(), or -1 for none.
class Deadline {
 public:
  // A negative timeout means no limit, and RemainingMs() then returns -1, which poll() takes as
  // waiting forever.
  explicit Deadline(int timeoutMs)
      : unlimited_(timeoutMs < 0), end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(unlimited_ ? 0 : timeoutMs)) {}
  int RemainingMs() const {
    if (unlimited_) return -1;
    // Rounding up keeps a sub-millisecond remainder from turning into a 0 timeout and a busy poll
    // loop. For example, 0.4 ms left gives 1, and a deadline already past gives 0.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
  }

 private:
  bool unlimited_;
  std::chrono::steady_clock::time_point end_;
};

bool IsReset(int error) { return error == ECONNRESET || error == EPIPE; }

// Waits for `events` on `fd` or for `stopFd`; kDone when `fd` is ready.
IoStatus PollOne(int fd, short events, int stopFd, int timeoutMs) {
  // The stop descriptor is checked before `fd`, so when both are ready the result is kStopped. Any
  // revents on `fd`, including an error or hangup, gives kDone, and the caller's next recv or send
  // then reports the actual condition.
  pollfd fds[2] = {{fd, events, 0}, {stopFd, POLLIN, 0}};
  for (;;) {
    int ready = poll(fds, 2, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return IoStatus::kFailed;
    if (ready == 0) return IoStatus::kTimedOut;
    if (fds[1].revents != 0) return IoStatus::kStopped;
    return IoStatus::kDone;
  }
}

}  // namespace

UniqueFd UnixListen(const std::string& path, std::string* error) {
  sockaddr_un address;
  if (!AddressMake(path, &address, error)) return {};
  UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd) {
    *error = SystemError("socket", errno);
    return {};
  }
  const auto* raw = reinterpret_cast<const sockaddr*>(&address);
  // A first bind failure with EADDRINUSE may come from a socket file left behind by an earlier
  // process. The code replaces that file only when it is a socket and nothing accepts a connection
  // on it.
  if (bind(fd.get(), raw, sizeof address) != 0) {
    if (errno != EADDRINUSE) {
      *error = SystemError("bind " + path, errno);
      return {};
    }
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) {
      *error = path + " exists and is not a socket";
      return {};
    }
    const UniqueFd live = Connect(address);
    // Only ECONNREFUSED counts as a stale file. A successful connect, or any other error, is
    // reported as an existing listener.
    if (live || errno != ECONNREFUSED) {
      *error = "something is already listening on " + path;
      return {};
    }
    if (unlink(path.c_str()) != 0 || bind(fd.get(), raw, sizeof address) != 0) {
      *error = SystemError("bind " + path, errno);
      return {};
    }
  }
  if (listen(fd.get(), kListenBacklog) != 0) {
    *error = SystemError("listen " + path, errno);
    // The path was bound by this call, so it is removed again when listen fails.
    unlink(path.c_str());
    return {};
  }
  return fd;
}

UniqueFd UnixConnect(const std::string& path, std::string* error) {
  sockaddr_un address;
  if (!AddressMake(path, &address, error)) return {};
  UniqueFd fd(Connect(address));
  if (!fd) {
    *error = SystemError("connect " + path, errno);
    return {};
  }
  // connect runs while the socket is still blocking, and only the connected descriptor is made
  // nonblocking.
  if (fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) | O_NONBLOCK) != 0) {
    *error = SystemError("fcntl", errno);
    return {};
  }
  return fd;
}

// Accepted sockets are nonblocking and close-on-exec. An invalid UniqueFd is returned on failure,
// with errno left as accept4 set it.
UniqueFd UnixAccept(int listenFd) { return UniqueFd(accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)); }

std::string_view IoStatusName(IoStatus status) {
  switch (status) {
    case IoStatus::kDone: return "done";
    case IoStatus::kClosed: return "connection closed";
    case IoStatus::kStopped: return "stopped";
    case IoStatus::kTimedOut: return "timed out";
    case IoStatus::kFailed: return "failed";
  }
  // Reached only for a value outside the listed enumerators.
  return "unknown";
}

// Each wait gets a fresh timeout rather than sharing one total. While nothing has arrived the wait
// is firstByteTimeoutMs, and after any byte it is stallTimeoutMs. The total time can therefore
// grow for as long as bytes keep trickling in. *got holds the bytes already read even when the
// result is not kDone.
IoStatus SocketReadExact(int fd, std::uint8_t* buffer, std::size_t size, int stopFd, int firstByteTimeoutMs, int stallTimeoutMs,
                         std::size_t* got) {
  *got = 0;
  while (*got < size) {
    ssize_t n = recv(fd, buffer + *got, size - *got, MSG_DONTWAIT);
    if (n > 0) {
      *got += static_cast<std::size_t>(n);
      continue;
    }
    // End of stream counts as kClosed even after some bytes have arrived, so a short message is
    // never reported as kDone.
    if (n == 0) return IoStatus::kClosed;
    if (errno == EINTR) continue;
    if (IsReset(errno)) return IoStatus::kClosed;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return IoStatus::kFailed;
    IoStatus ready = PollOne(fd, POLLIN, stopFd, *got == 0 ? firstByteTimeoutMs : stallTimeoutMs);
    if (ready != IoStatus::kDone) return ready;
  }
  return IoStatus::kDone;
}

// Returns as soon as a single recv yields any bytes, which may be fewer than `capacity`.
IoStatus SocketReadSome(int fd, std::uint8_t* buffer, std::size_t capacity, int stopFd, int timeoutMs, std::size_t* got) {
  *got = 0;
  for (;;) {
    ssize_t n = recv(fd, buffer, capacity, MSG_DONTWAIT);
    if (n > 0) {
      *got = static_cast<std::size_t>(n);
      return IoStatus::kDone;
    }
    if (n == 0) return IoStatus::kClosed;
    if (errno == EINTR) continue;
    if (IsReset(errno)) return IoStatus::kClosed;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return IoStatus::kFailed;
    IoStatus ready = PollOne(fd, POLLIN, stopFd, timeoutMs);
    if (ready != IoStatus::kDone) return ready;
  }
}

IoStatus SocketWriteAll(int fd, const std::uint8_t* buffer, std::size_t size, int stopFd, int timeoutMs) {
  // Unlike the read loops, a write uses one deadline for the whole buffer. For example, a 100 ms
  // timeout spent 80 ms in the first wait leaves 20 ms for the next.
  Deadline deadline(timeoutMs);
  std::size_t sent = 0;
  while (sent < size) {
    // MSG_NOSIGNAL makes a write to a closed peer fail with EPIPE instead of raising SIGPIPE, and
    // IsReset then maps it to kClosed.
    ssize_t n = send(fd, buffer + sent, size - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n >= 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (errno == EINTR) continue;
    if (IsReset(errno)) return IoStatus::kClosed;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return IoStatus::kFailed;
    IoStatus ready = PollOne(fd, POLLOUT, stopFd, deadline.RemainingMs());
    if (ready != IoStatus::kDone) return ready;
  }
  return IoStatus::kDone;
}

WaitEvent SocketWaitHangup(int fd, int stopFd, int wakeFd, int timeoutMs) {
  // POLLIN is not asked for: bytes waiting to be read must not end the wait.
  pollfd fds[3] = {{stopFd, POLLIN, 0}, {fd, POLLRDHUP, 0}, {wakeFd, POLLIN, 0}};
  for (;;) {
    // A negative wakeFd leaves it out, and only the stop descriptor and `fd` are polled.
    int ready = poll(fds, wakeFd >= 0 ? 3 : 2, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return WaitEvent::kTimedOut;
    // Priority is stop, then hangup, then wake, so a stop request wins over a hangup that arrives
    // at the same moment.
    if (fds[0].revents != 0) return WaitEvent::kStopped;
    if (fds[1].revents != 0) return WaitEvent::kHangup;
    return WaitEvent::kWoken;
  }
}

}  // namespace kelo::sim
