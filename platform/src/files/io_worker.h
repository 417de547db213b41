// The thread that carries out a handle's overlapped requests in the background. It waits in
// poll for the descriptor and for its wake descriptor; reads and writes queue apart, so a
// read waiting for data never holds up a write. A request is only touched under the
// worker's lock, so a cancelled request has transferred nothing more than it reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "kernel/sync_objects.h"
#include "win32/files.h"

namespace kelo::platform {

class FileObject;

struct IoRequest {
  OVERLAPPED* overlapped;
  std::shared_ptr<EventObject> event;  // null when the record names none
  std::byte* buffer;                   // only read from by a write
  size_t size;
  uint64_t offset;  // disk files only
  uint32_t threadId;
  bool write;
  size_t done = 0;
};

class IoWorker {
 public:
  // Starts the worker of `file`, which must outlive it. Null with the last error set on failure.
  static std::unique_ptr<IoWorker> Start(FileObject& file);
  // Completes every pending request as cancelled and ends the thread.
  ~IoWorker();
  IoWorker(const IoWorker&) = delete;
  IoWorker& operator=(const IoWorker&) = delete;

  // Marks the request pending in its record and queues it behind those of its direction.
  void Submit(IoRequest request);
  // Completes as cancelled every pending request `match` selects; returns how many.
  size_t Cancel(const std::function<bool(const IoRequest&)>& match);

 private:
  IoWorker(FileObject& file, int wakeFd) : file_(file), wakeFd_(wakeFd) {}
  void Run();
  void Wake();
  void StepReadLocked();
  void StepWriteLocked();
  void CompleteFrontLocked(std::deque<IoRequest>& queue, DWORD error);

  FileObject& file_;
  const int wakeFd_;
  std::mutex lock_;
  std::deque<IoRequest> reads_;   // guarded by lock_
  std::deque<IoRequest> writes_;  // guarded by lock_
  bool stopping_ = false;         // guarded by lock_
  std::thread thread_;
};

}  // namespace kelo::platform
