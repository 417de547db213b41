/*
 * A FileObject owns its descriptor and an overlapped worker that is created on demand under
 * workerLock_. Destruction resets the worker before the descriptor is closed.
 */
#include "files/file_object.h"

#include "files/io_worker.h"

#include <unistd.h>

namespace kelo::platform {

FileObject::FileObject(int fd, FileKind fileKind, bool readable, bool writable, bool isOverlapped)
    : descriptor(fd), kind(fileKind), canRead(readable), canWrite(writable), overlapped(isOverlapped) {}

FileObject::~FileObject() {
  worker_.reset();
  close(descriptor);
}

IoWorker* FileObject::Worker() {
  std::lock_guard guard(workerLock_);
  // Started once, so later callers get the same worker. A failed start leaves null and is tried
  // again on the next call.
  if (!worker_) worker_ = IoWorker::Start(*this);
  return worker_.get();
}

IoWorker* FileObject::StartedWorker() {
  std::lock_guard guard(workerLock_);
  return worker_.get();
}

}  // namespace kelo::platform
