/*
 * Turns a host descriptor into a FileObject in the handle table. fstat classifies it as disk,
 * FIFO, socket or device, and the blocking mode is then set to what the handle needs. Ownership
 * passes in at once: on every failure the descriptor is closed through Refuse. Anonymous pipes
 * skip classification and are always synchronous.
 */
#include "files/file_handle.h"

#include <cerrno>
#include <memory>

#include "files/errno_map.h"
#include "files/file_object.h"
#include "kernel/handle_table.h"
#include "win32/errors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelo::platform {
namespace {

// The caller handed over the descriptor, so a refused one is closed here before the error is
// reported.
HANDLE Refuse(int fd, DWORD error) {
  close(fd);
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

FileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::Disk;
  if (S_ISFIFO(mode)) return FileKind::Pipe;
  if (S_ISSOCK(mode)) return FileKind::Socket;
  return FileKind::Device;
}

// Sets the blocking mode the handle needs and inserts it.
HANDLE Insert(int fd, FileKind kind, bool overlapped, FileAccess access, bool inheritable) {
  // The worker waits for device-like descriptors in poll and must never block in a transfer;
  // synchronous handles block in the transfer itself.
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return Refuse(fd, ErrnoToWin32(errno));
  // Only overlapped non-disk descriptors are left nonblocking. An overlapped socket gets
  // O_NONBLOCK, while an overlapped disk file and every synchronous handle have it cleared,
  // undoing the O_NONBLOCK that CreateFile opens with.
  const int wanted = overlapped && kind != FileKind::Disk ? flags | O_NONBLOCK : flags & ~O_NONBLOCK;
  if (wanted != flags && fcntl(fd, F_SETFL, wanted) != 0) return Refuse(fd, ErrnoToWin32(errno));
  // Set whatever the opener chose, so the descriptor is closed in any host program this process
  // executes. A failure here is ignored.
  fcntl(fd, F_SETFD, FD_CLOEXEC);

  return HandleTableInsert(std::make_shared<FileObject>(fd, kind, access.read, access.write, overlapped), inheritable);
}

}  // namespace

HANDLE FileHandleFromDescriptor(int fd, bool overlapped, FileAccess access) {
  struct stat info;
  if (fstat(fd, &info) != 0) return Refuse(fd, ErrnoToWin32(errno));
  if (S_ISDIR(info.st_mode)) return Refuse(fd, ERROR_ACCESS_DENIED);
  return Insert(fd, KindOf(info.st_mode), overlapped, access, false);
}

HANDLE PipeHandleFromDescriptor(int fd, FileAccess access, bool inheritable) {
  return Insert(fd, FileKind::AnonymousPipe, false, access, inheritable);
}

HANDLE FileHandleFromDescriptor(int fd, bool overlapped) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return Refuse(fd, ErrnoToWin32(errno));
  // O_ACCMODE gives the access: O_RDONLY only reads, O_WRONLY only writes, and O_RDWR does both.
  const int mode = flags & O_ACCMODE;
  return FileHandleFromDescriptor(fd, overlapped, FileAccess{mode != O_WRONLY, mode != O_RDONLY});
}

}  // namespace kelo::platform
