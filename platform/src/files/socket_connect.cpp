/*
 * Connects a Unix stream socket to a host path and returns its descriptor, or -1 with errno set. A
 * path too long for sun_path is reached through /proc/self/fd and an O_PATH descriptor of its
 * folder, which is closed once the connect has run.
 */
#include "files/socket_connect.h"

#include <cerrno>
#include <cstring>

#include "files/host_path.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace kelo::platform {
namespace {

constexpr timeval kConnectBound{5, 0};

int Failed(int fd, int folderFd) {
  // errno is saved first because close may change it, so callers still see the error of the call
  // that failed.
  const int error = errno;
  if (fd >= 0) close(fd);
  if (folderFd >= 0) close(folderFd);
  errno = error;
  return -1;
}

}  // namespace

int SocketConnect(const std::string& hostPath) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string target = hostPath;
  int folderFd = -1;
  // A socket address holds about a hundred bytes; a longer path is reached through a
  // descriptor of its folder.
  if (target.size() >= sizeof address.sun_path) {
    folderFd = open(FileHostFolder(hostPath).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) return -1;
    const size_t slash = hostPath.find_last_of('/');
    const std::string name = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
    target = "/proc/self/fd/" + std::to_string(folderFd) + '/' + name;
    if (target.size() >= sizeof address.sun_path) {
      errno = ENAMETOOLONG;
      return Failed(-1, folderFd);
    }
  }
  std::memcpy(address.sun_path, target.c_str(), target.size() + 1);

  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Failed(-1, folderFd);
  // The send timeout bounds the connect to five seconds; afterwards it is reset to zero, meaning
  // no timeout, so that later writes can block.
  if (setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &kConnectBound, sizeof kConnectBound) != 0 ||
      connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return Failed(fd, folderFd);
  }
  const timeval unbounded{};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &unbounded, sizeof unbounded);
  if (folderFd >= 0) close(folderFd);
  return fd;
}

}  // namespace kelo::platform
