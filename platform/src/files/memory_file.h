// Handles of the memory folder's files: the file's bytes shared by every handle on it, and
// each handle's own file pointer and access, as with a disk file. Transfers are synchronous;
// overlapped I/O is not offered on them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "files/file_handle.h"
#include "kernel/object.h"
#include "win32/base.h"

namespace kelo::platform {

struct MemoryFileData {
  std::mutex lock;
  std::vector<std::byte> bytes;
};

class MemoryFileObject final : public KernelObject {
 public:
  MemoryFileObject(std::shared_ptr<MemoryFileData> data, FileAccess access, bool appendOnly)
      : data_(std::move(data)), access_(access), appendOnly_(appendOnly) {}

  // ReadFile and WriteFile: the Win32 error (ERROR_SUCCESS), *done the bytes moved.
  DWORD Read(void* buffer, size_t size, size_t* done);
  DWORD Write(const void* buffer, size_t size, size_t* done);
  // The file pointer moved as SetFilePointer asks; the Win32 error.
  DWORD Seek(int64_t distance, DWORD method, uint64_t* position);
  uint64_t Size();
  bool CanWrite() const { return access_.write; }

 private:
  std::shared_ptr<MemoryFileData> data_;
  const FileAccess access_;
  const bool appendOnly_;
  std::mutex positionLock_;
  uint64_t position_ = 0;
};

// A handle of the memory file at `hostPath` for CreateFile, with its results and last error.
HANDLE MemoryFileCreate(const std::string& hostPath, FileAccess granted, bool appendOnly, DWORD disposition, DWORD flagsAndAttributes);

// The memory file behind `handle`, or null (the last error untouched) for any other handle.
std::shared_ptr<MemoryFileObject> MemoryFileFromHandle(HANDLE handle);

}  // namespace kelo::platform
