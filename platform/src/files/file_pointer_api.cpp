// The exported file pointer, size and flush calls.
#include <cerrno>
#include <cstdint>

#include "files/errno_map.h"
#include "files/file_object.h"
#include "files/memory_file.h"
#include "kernel/handle_table.h"
#include "win32/errors.h"
#include "win32/files.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace kelo::platform;

namespace {

// Where a move starts from, or -1 with the last error set.
int64_t MoveBase(const FileObject& file, DWORD method) {
  struct stat info;
  off_t base = -1;
  switch (method) {
    // FILE_BEGIN counts from 0 without a system call.
    case FILE_BEGIN: return 0;
    // An lseek of 0 from SEEK_CUR reads the current offset without moving it.
    case FILE_CURRENT: base = lseek(file.descriptor, 0, SEEK_CUR); break;
    // FILE_END starts at the size from fstat; a failed fstat leaves errno for the mapping below.
    case FILE_END: base = fstat(file.descriptor, &info) == 0 ? info.st_size : -1; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return -1;
  }
  if (base < 0) SetLastError(ErrnoToWin32(errno));
  return base;
}

}  // namespace

extern "C" {

KELO_IMPORT DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod) {
  // With a high part, it supplies bits 32 to 63 and the low part is taken unsigned: high 1 and low
  // -1 (0xFFFFFFFF) give 0x1FFFFFFFF. Without one, the LONG is sign-extended, so -1 moves back one
  // byte.
  const int64_t distance = lpDistanceToMoveHigh
                               ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*lpDistanceToMoveHigh)) << 32) |
                                                      static_cast<uint32_t>(lDistanceToMove))
                               : lDistanceToMove;
  if (auto memory = MemoryFileFromHandle(hFile)) {
    uint64_t position = 0;
    const DWORD error = memory->Seek(distance, dwMoveMethod, &position);
    // Memory files keep the host rule: a position past 4 GiB is refused when there is no high part
    // to report it.
    if (error != ERROR_SUCCESS || (!lpDistanceToMoveHigh && position > 0xFFFFFFFF)) {
      SetLastError(error != ERROR_SUCCESS ? error : ERROR_INVALID_PARAMETER);
      return INVALID_SET_FILE_POINTER;
    }
    if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = static_cast<LONG>(position >> 32);
    SetLastError(NO_ERROR);
    return static_cast<DWORD>(position);
  }
  auto file = HandleTableGetAs<FileObject>(hFile);
  if (!file) return INVALID_SET_FILE_POINTER;
  const int64_t base = MoveBase(*file, dwMoveMethod);
  if (base < 0) return INVALID_SET_FILE_POINTER;
  int64_t target;
  // A base near INT64_MAX plus a large distance is refused here rather than wrapping to a negative
  // target.
  if (__builtin_add_overflow(base, distance, &target)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // Moving before the start fails with ERROR_NEGATIVE_SEEK and the pointer stays put, because
  // lseek is called only after every check passes.
  if (target < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  // Without the high part the caller could not be told a position past 4 GiB.
  if (!lpDistanceToMoveHigh && target > 0xFFFFFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (lseek(file->descriptor, target, SEEK_SET) < 0) {
    SetLastError(ErrnoToWin32(errno));
    return INVALID_SET_FILE_POINTER;
  }
  // The position is split into two halves: a target of 0x100000010 returns 0x10 with the high part
  // 1.
  if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = static_cast<LONG>(target >> 32);
  // A position whose low part is INVALID_SET_FILE_POINTER is told from a failure by this.
  SetLastError(NO_ERROR);
  return static_cast<DWORD>(target);
}

KELO_IMPORT DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  if (auto memory = MemoryFileFromHandle(hFile)) {
    const uint64_t size = memory->Size();
    if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
    SetLastError(NO_ERROR);
    return static_cast<DWORD>(size);
  }
  auto file = HandleTableGetAs<FileObject>(hFile);
  if (!file) return INVALID_FILE_SIZE;
  struct stat info;
  if (fstat(file->descriptor, &info) != 0) {
    SetLastError(ErrnoToWin32(errno));
    return INVALID_FILE_SIZE;
  }
  // A 5 GiB file (0x140000000) returns 0x40000000 with the high part 1. Without lpFileSizeHigh the
  // high part is dropped.
  const auto size = static_cast<uint64_t>(info.st_size);
  if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
  // NO_ERROR lets a caller tell a size whose low part equals INVALID_FILE_SIZE from a failure.
  SetLastError(NO_ERROR);
  return static_cast<DWORD>(size);
}

KELO_IMPORT BOOL WINAPI FlushFileBuffers(HANDLE hFile) {
  if (auto memory = MemoryFileFromHandle(hFile)) {
    if (memory->CanWrite()) return TRUE;  // nothing is kept anywhere but in memory
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  auto file = HandleTableGetAs<FileObject>(hFile);
  if (!file) return FALSE;
  // A handle without write access is refused before any flush is tried.
  if (!file->canWrite) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Pipes, sockets and most devices keep nothing to flush.
  if (fsync(file->descriptor) != 0 && errno != EINVAL && errno != EROFS) {
    SetLastError(ErrnoToWin32(errno));
    return FALSE;
  }
  return TRUE;
}

}  // extern "C"
