// An open file: a host descriptor, what its handle may do, and its overlapped I/O worker.
// Like a Windows file object it is waitable: signalled when an overlapped request on it
// completes, reset when one starts.
#pragma once

#include <memory>
#include <mutex>

#include "kernel/object.h"

namespace kelo::platform {

class IoWorker;

// Disk files take offsets; the others are device-like: streams read as they arrive. A Pipe
// is a host FIFO opened by name, read to its end like a device; an AnonymousPipe is a pipe
// of CreatePipe or a standard stream, whose end and lost reader are Windows pipe errors.
enum class FileKind { Disk, Pipe, AnonymousPipe, Socket, Device };

class FileObject final : public Waitable {
 public:
  // Takes ownership of `fd`.
  FileObject(int fd, FileKind kind, bool canRead, bool canWrite, bool overlapped);
  // Cancels what is still pending, ends the worker and closes the descriptor.
  ~FileObject() override;
  FileObject(const FileObject&) = delete;
  FileObject& operator=(const FileObject&) = delete;

  bool IsSignaledLocked(uint32_t) const override { return signaled_; }
  bool AcquireLocked(uint32_t) override { return false; }
  void SetSignaledLocked(bool signaled) { signaled_ = signaled; }

  // The worker that carries out overlapped requests, started on first use; null with the
  // last error set when it cannot start.
  IoWorker* Worker();
  // The worker if one was started, else null.
  IoWorker* StartedWorker();

  const int descriptor;
  const FileKind kind;
  const bool canRead;
  const bool canWrite;
  const bool overlapped;

 private:
  bool signaled_ = false;  // guarded by the sync lock
  std::mutex workerLock_;
  std::unique_ptr<IoWorker> worker_;
};

}  // namespace kelo::platform
