/*
 * Gives each memory-folder handle shared MemoryFileData plus its own position under positionLock_,
 * which Read, Write and Seek each take before the data's lock. Read and Write copy between the
 * caller's buffer and the shared bytes at that position, and Seek moves it. MemoryFileCreate gets
 * the data from MemoryFolderOpen and puts a new object into the handle table.
 */
#include "files/memory_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "files/memory_folder.h"
#include "kernel/handle_table.h"
#include "win32/errors.h"
#include "win32/files.h"

namespace kelo::platform {

DWORD MemoryFileObject::Read(void* buffer, size_t size, size_t* done) {
  *done = 0;
  if (!access_.read) return ERROR_ACCESS_DENIED;
  std::lock_guard positionGuard(positionLock_);
  std::lock_guard dataGuard(data_->lock);
  // A position at or past the end reads 0 bytes with success; with 10 bytes and position 4, a
  // 100-byte read copies 6.
  if (size > 0 && position_ < data_->bytes.size()) {
    *done = std::min<uint64_t>(size, data_->bytes.size() - position_);
    std::memcpy(buffer, data_->bytes.data() + position_, *done);
    position_ += *done;
  }
  return ERROR_SUCCESS;
}

DWORD MemoryFileObject::Write(const void* buffer, size_t size, size_t* done) {
  *done = 0;
  if (!access_.write) return ERROR_ACCESS_DENIED;
  std::lock_guard positionGuard(positionLock_);
  std::lock_guard dataGuard(data_->lock);
  // An append-only handle moves to the end before every write, even an empty one, under the data
  // lock, so growth from other handles is seen.
  if (appendOnly_) position_ = data_->bytes.size();
  if (size == 0) return ERROR_SUCCESS;
  // A memory file is kept below 4 GiB: far beyond what its users write.
  if (position_ + size > std::numeric_limits<uint32_t>::max()) return ERROR_DISK_FULL;
  // Writing past the end grows the vector, and resize zero-fills any gap left by a seek beyond the
  // end.
  if (data_->bytes.size() < position_ + size) data_->bytes.resize(position_ + size);
  std::memcpy(data_->bytes.data() + position_, buffer, size);
  position_ += size;
  *done = size;
  return ERROR_SUCCESS;
}

DWORD MemoryFileObject::Seek(int64_t distance, DWORD method, uint64_t* position) {
  std::lock_guard positionGuard(positionLock_);
  int64_t base = 0;
  switch (method) {
    case FILE_BEGIN: break;
    case FILE_CURRENT: base = static_cast<int64_t>(position_); break;
    case FILE_END: base = static_cast<int64_t>(Size()); break;
    default: return ERROR_INVALID_PARAMETER;
  }
  int64_t target;
  // A sum that overflows is refused rather than wrapped; a position beyond the end is allowed.
  if (__builtin_add_overflow(base, distance, &target)) return ERROR_INVALID_PARAMETER;
  if (target < 0) return ERROR_NEGATIVE_SEEK;
  position_ = static_cast<uint64_t>(target);
  *position = position_;
  return ERROR_SUCCESS;
}

uint64_t MemoryFileObject::Size() {
  std::lock_guard dataGuard(data_->lock);
  return data_->bytes.size();
}

HANDLE MemoryFileCreate(const std::string& hostPath, FileAccess granted, bool appendOnly, DWORD disposition, DWORD flagsAndAttributes) {
  if (flagsAndAttributes & FILE_FLAG_OVERLAPPED) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return INVALID_HANDLE_VALUE;
  }
  bool existed = false;
  auto data = MemoryFolderOpen(hostPath, disposition, &existed);
  if (!data) {
    SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle = HandleTableInsert(std::make_shared<MemoryFileObject>(std::move(data), granted, appendOnly));
  if (handle != INVALID_HANDLE_VALUE) {
    // An open that finds the file under OPEN_ALWAYS or CREATE_ALWAYS still succeeds, but reports
    // ERROR_ALREADY_EXISTS.
    const bool reportExisting = existed && (disposition == OPEN_ALWAYS || disposition == CREATE_ALWAYS);
    SetLastError(reportExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  }
  return handle;
}

std::shared_ptr<MemoryFileObject> MemoryFileFromHandle(HANDLE handle) {
  return std::dynamic_pointer_cast<MemoryFileObject>(HandleTableGet(handle));
}

}  // namespace kelo::platform
