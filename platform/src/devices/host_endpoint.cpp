#include "devices/host_endpoint.h"

#include <cerrno>

#include "files/errno_map.h"
#include "files/socket_connect.h"
#include "win32/errors.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace kelo::platform {
namespace {

int Fail(DWORD error) {
  SetLastError(error);
  return -1;
}

int NodeOpen(const std::string& hostPath, FileAccess access) {
  // Never block in the open; the file handle sets the blocking mode it needs.
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  flags |= access.read && access.write ? O_RDWR : access.write ? O_WRONLY : O_RDONLY;
  const int fd = open(hostPath.c_str(), flags);
  if (fd < 0) return Fail(ErrnoToWin32(errno));
  return fd;
}

}  // namespace

bool HostEndpointIsPresent(const std::string& hostPath) {
  struct stat info;
  return stat(hostPath.c_str(), &info) == 0 && (S_ISSOCK(info.st_mode) || S_ISCHR(info.st_mode));
}

int HostEndpointOpen(const std::string& hostPath, FileAccess access) {
  struct stat info;
  if (stat(hostPath.c_str(), &info) != 0) return Fail(errno == ENOENT || errno == ENOTDIR ? ERROR_FILE_NOT_FOUND : ErrnoToWin32(errno));
  if (S_ISCHR(info.st_mode)) return NodeOpen(hostPath, access);
  if (!S_ISSOCK(info.st_mode)) return Fail(ERROR_FILE_NOT_FOUND);
  const int fd = SocketConnect(hostPath);
  if (fd < 0) return Fail(ErrnoToWin32(errno));
  return fd;
}

}  // namespace kelo::platform
