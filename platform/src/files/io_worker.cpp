#include "files/io_worker.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "files/descriptor_io.h"
#include "files/errno_map.h"
#include "files/file_object.h"
#include "files/file_transfer.h"
#include "files/overlapped_record.h"
#include "kernel/wait.h"
#include "win32/errors.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace kelo::platform {
namespace {

// Bounds one transfer on a disk file, so that the lock is let go between the pieces of a
// large request and a cancel or a new request is not held up for long.
constexpr size_t kDiskPiece = size_t{1} << 20;

}  // namespace

std::unique_ptr<IoWorker> IoWorker::Start(FileObject& file) {
  const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd < 0) {
    SetLastError(ErrnoToWin32(errno));
    return nullptr;
  }
  std::unique_ptr<IoWorker> worker(new IoWorker(file, wakeFd));
  try {
    worker->thread_ = std::thread(&IoWorker::Run, worker.get());
  } catch (const std::system_error&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return worker;
}

IoWorker::~IoWorker() {
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  Cancel([](const IoRequest&) { return true; });
  Wake();
  if (thread_.joinable()) thread_.join();
  close(wakeFd_);
}

void IoWorker::Submit(IoRequest request) {
  std::lock_guard guard(lock_);
  {
    std::lock_guard sync(SyncLock());
    OverlappedStartLocked(*request.overlapped, request.event.get(), file_);
  }
  (request.write ? writes_ : reads_).push_back(std::move(request));
  Wake();
}

size_t IoWorker::Cancel(const std::function<bool(const IoRequest&)>& match) {
  std::lock_guard guard(lock_);
  size_t cancelled = 0;
  for (auto* queue : {&reads_, &writes_}) {
    for (auto it = queue->begin(); it != queue->end();) {
      if (!match(*it)) {
        ++it;
        continue;
      }
      {
        std::lock_guard sync(SyncLock());
        OverlappedCompleteLocked(*it->overlapped, it->event.get(), file_, ERROR_OPERATION_ABORTED, it->done);
      }
      it = queue->erase(it);
      ++cancelled;
    }
  }
  if (cancelled) Wake();
  return cancelled;
}

void IoWorker::Wake() {
  const uint64_t one = 1;
  // A full counter already wakes the worker.
  [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
}

void IoWorker::Run() {
  std::unique_lock lock(lock_);
  while (!stopping_) {
    const short events = static_cast<short>((reads_.empty() ? 0 : POLLIN) | (writes_.empty() ? 0 : POLLOUT));
    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {events ? file_.descriptor : -1, events, 0}};
    lock.unlock();
    const int ready = poll(fds, 2, -1);
    lock.lock();
    if (ready <= 0) continue;
    if (fds[0].revents) {
      uint64_t count;
      [[maybe_unused]] const ssize_t drained = read(wakeFd_, &count, sizeof count);
    }
    // The queues may have changed while polling; a transfer that finds nothing to do
    // simply waits again.
    const short got = fds[1].revents;
    if (!reads_.empty() && (got & (POLLIN | POLLHUP | POLLERR))) StepReadLocked();
    if (!writes_.empty() && (got & (POLLOUT | POLLHUP | POLLERR))) StepWriteLocked();
  }
}

// A device-like read ends with what one read returns; a disk read fills the buffer or
// stops at the end of the file.
void IoWorker::StepReadLocked() {
  IoRequest& request = reads_.front();
  const bool disk = file_.kind == FileKind::Disk;
  const size_t want = disk ? std::min(request.size - request.done, kDiskPiece) : request.size;
  const auto offset = disk ? std::optional<uint64_t>(request.offset + request.done) : std::nullopt;
  const ssize_t got = DescriptorRead(file_, request.buffer + request.done, want, offset);
  if (got < 0) {
    if (errno != EAGAIN && errno != EWOULDBLOCK) CompleteFrontLocked(reads_, ErrnoToWin32(errno));
    return;
  }
  if (got == 0) {
    CompleteFrontLocked(reads_, request.done ? ERROR_SUCCESS : EndOfStreamError(file_));
    return;
  }
  request.done += static_cast<size_t>(got);
  if (!disk || request.done == request.size) CompleteFrontLocked(reads_, ERROR_SUCCESS);
}

// A write ends when all of it is written.
void IoWorker::StepWriteLocked() {
  IoRequest& request = writes_.front();
  const bool disk = file_.kind == FileKind::Disk;
  const size_t want = disk ? std::min(request.size - request.done, kDiskPiece) : request.size - request.done;
  const auto offset = disk ? std::optional<uint64_t>(request.offset + request.done) : std::nullopt;
  const ssize_t put = DescriptorWrite(file_, request.buffer + request.done, want, offset);
  if (put < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK) return;
    CompleteFrontLocked(writes_, WriteEndsShort(file_, request.done, errno) ? ERROR_SUCCESS : WriteError(file_, errno));
    return;
  }
  request.done += static_cast<size_t>(put);
  if (request.done == request.size) CompleteFrontLocked(writes_, ERROR_SUCCESS);
}

void IoWorker::CompleteFrontLocked(std::deque<IoRequest>& queue, DWORD error) {
  IoRequest request = std::move(queue.front());
  queue.pop_front();
  std::lock_guard sync(SyncLock());
  OverlappedCompleteLocked(*request.overlapped, request.event.get(), file_, error, request.done);
}

}  // namespace kelo::platform
