// The exported anonymous pipe calls.
#include <cerrno>
#include <memory>

#include "files/errno_map.h"
#include "files/file_handle.h"
#include "files/file_object.h"
#include "kernel/handle_table.h"
#include "win32/errors.h"
#include "win32/pipes.h"
#include "win32/sync.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace kelo::platform;

namespace {

// Sets the thread's last error and returns FALSE, so each failing path below ends in one
// statement.
BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Copies up to `size` waiting bytes without taking them: the kernel duplicates them into a
// pipe of its own, which is then read. Returns the count, or -1 with errno.
ssize_t PeekBytes(int fd, void* buffer, size_t size) {
  int copy[2];
  if (pipe2(copy, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  // tee copies bytes into the private pipe without consuming them from `fd`, and with
  // SPLICE_F_NONBLOCK it returns -1 with EAGAIN instead of blocking. The count is bounded by what
  // the private pipe can hold.
  ssize_t result = tee(fd, copy[1], size, SPLICE_F_NONBLOCK);
  if (result > 0) result = read(copy[0], buffer, static_cast<size_t>(result));
  // errno is saved before the two closes and restored after them, because close may overwrite it
  // and the caller maps errno to a Windows error.
  const int error = errno;
  close(copy[0]);
  close(copy[1]);
  errno = error;
  return result;
}

}  // namespace

extern "C" {

// Both descriptors are close-on-exec, and inheritance is recorded on each handle through
// `inheritable` rather than on the descriptor.
KELO_IMPORT BOOL WINAPI CreatePipe(PHANDLE hReadPipe, PHANDLE hWritePipe, LPSECURITY_ATTRIBUTES lpPipeAttributes, DWORD) {
  if (!hReadPipe || !hWritePipe) return Fail(ERROR_INVALID_PARAMETER);
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return Fail(ErrnoToWin32(errno));
  const bool inheritable = lpPipeAttributes && lpPipeAttributes->bInheritHandle;
  const HANDLE readEnd = PipeHandleFromDescriptor(ends[0], FileAccess{true, false}, inheritable);
  // The write descriptor is not yet wrapped in a handle, so it is closed directly. FALSE is
  // returned without Fail, leaving the error as PipeHandleFromDescriptor left it.
  if (readEnd == INVALID_HANDLE_VALUE) {
    close(ends[1]);
    return FALSE;
  }
  const HANDLE writeEnd = PipeHandleFromDescriptor(ends[1], FileAccess{false, true}, inheritable);
  if (writeEnd == INVALID_HANDLE_VALUE) {
    // The read end is already a handle by this point, so it is released through CloseHandle rather
    // than close.
    CloseHandle(readEnd);
    return FALSE;
  }
  *hReadPipe = readEnd;
  *hWritePipe = writeEnd;
  return TRUE;
}

// FIONREAD gives the count of waiting bytes. When none wait, a zero-timeout poll tells a pipe
// whose write end is gone (ERROR_BROKEN_PIPE) from a live, empty one. These pipes carry no
// messages, so the bytes left in the message are always 0.
KELO_IMPORT BOOL WINAPI PeekNamedPipe(HANDLE hNamedPipe, LPVOID lpBuffer, DWORD nBufferSize, LPDWORD lpBytesRead, LPDWORD lpTotalBytesAvail,
                                      LPDWORD lpBytesLeftThisMessage) {
  auto file = HandleTableGetAs<FileObject>(hNamedPipe);
  if (!file) return FALSE;
  if (file->kind != FileKind::AnonymousPipe && file->kind != FileKind::Pipe) return Fail(ERROR_INVALID_FUNCTION);
  if (!file->canRead) return Fail(ERROR_ACCESS_DENIED);
  int waiting = 0;
  if (ioctl(file->descriptor, FIONREAD, &waiting) != 0) return Fail(ErrnoToWin32(errno));
  if (waiting == 0) {
    pollfd state{file->descriptor, POLLIN, 0};
    if (poll(&state, 1, 0) == 1 && (state.revents & POLLHUP)) return Fail(ERROR_BROKEN_PIPE);
  }
  DWORD copied = 0;
  // Bytes are copied only when there is a buffer and bytes wait. For example, with nBufferSize 10
  // and 25 bytes waiting, at most 10 are copied and 25 is reported as available.
  if (lpBuffer && nBufferSize > 0 && waiting > 0) {
    const ssize_t peeked = PeekBytes(file->descriptor, lpBuffer, nBufferSize);
    if (peeked < 0) return Fail(ErrnoToWin32(errno));
    copied = static_cast<DWORD>(peeked);
  }
  if (lpBytesRead) *lpBytesRead = copied;
  if (lpTotalBytesAvail) *lpTotalBytesAvail = static_cast<DWORD>(waiting);
  if (lpBytesLeftThisMessage) *lpBytesLeftThisMessage = 0;
  return TRUE;
}

}  // extern "C"
