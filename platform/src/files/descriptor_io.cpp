/*
 * Carries out one read or write on a file object's descriptor and picks the call by the object's
 * kind. A disk file given an offset uses pread or pwrite, a socket uses send with MSG_NOSIGNAL,
 * both pipe kinds use a SIGPIPE-guarded write, and everything else uses plain read or write. Every
 * call goes through Retrying, so EINTR never reaches the caller.
 */
#include "files/descriptor_io.h"

#include <cerrno>
#include <csignal>
#include <ctime>

#include "files/file_object.h"

#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kelo::platform {
namespace {

// Repeats the transfer while it fails with EINTR. Any count, including 0, or any other error is
// returned with errno as the call left it.
template <typename F>
ssize_t Retrying(F&& transfer) {
  for (;;) {
    const ssize_t result = transfer();
    if (result >= 0 || errno != EINTR) return result;
  }
}

// A pipe without a reader raises SIGPIPE in the writing thread; the signal is blocked for the
// write and a SIGPIPE it raised is taken back, so the process lives on and sees EPIPE.
ssize_t PipeWrite(int fd, const void* buffer, size_t size) {
  sigset_t pipeSignal, previous, pending;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  // Checked before blocking the signal: a SIGPIPE already pending was raised elsewhere, so the
  // wait below must not consume it.
  sigpending(&pending);
  const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  const ssize_t result = Retrying([&] { return write(fd, buffer, size); });
  // Kept aside because sigtimedwait and pthread_sigmask may change errno before it is restored for
  // the caller.
  const int error = errno;
  if (result < 0 && error == EPIPE && !alreadyPending) {
    // A zero timeout makes sigtimedwait only take a SIGPIPE that is already pending, never wait
    // for one. The signal is still blocked here, so this write's SIGPIPE is held pending until
    // taken.
    const timespec now{};
    while (sigtimedwait(&pipeSignal, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = error;
  return result;
}

}  // namespace

ssize_t DescriptorRead(const FileObject& file, void* buffer, size_t size, std::optional<uint64_t> offset) {
  const int fd = file.descriptor;
  // Offsets apply only to disk files. Pipes, sockets and devices ignore one and read what the
  // stream delivers next.
  if (offset && file.kind == FileKind::Disk) {
    return Retrying([&] { return pread(fd, buffer, size, static_cast<off_t>(*offset)); });
  }
  return Retrying([&] { return read(fd, buffer, size); });
}

ssize_t DescriptorWrite(const FileObject& file, const void* buffer, size_t size, std::optional<uint64_t> offset) {
  const int fd = file.descriptor;
  switch (file.kind) {
    case FileKind::Socket: return Retrying([&] { return send(fd, buffer, size, MSG_NOSIGNAL); });
    case FileKind::Pipe:
    case FileKind::AnonymousPipe: return PipeWrite(fd, buffer, size);
    case FileKind::Disk:
      if (offset) return Retrying([&] { return pwrite(fd, buffer, size, static_cast<off_t>(*offset)); });
      break;
    case FileKind::Device: break;
  }
  return Retrying([&] { return write(fd, buffer, size); });
}

}  // namespace kelo::platform
