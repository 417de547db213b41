// The exported read, write and overlapped-result calls.
#include <functional>
#include <mutex>

#include "files/file_object.h"
#include "files/file_transfer.h"
#include "files/io_status.h"
#include "files/io_worker.h"
#include "files/memory_file.h"
#include "files/overlapped_record.h"
#include "kernel/current_thread.h"
#include "kernel/handle_table.h"
#include "kernel/wait.h"
#include "win32/errors.h"
#include "win32/files.h"

using namespace kelo::platform;

namespace {

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// One ReadFile or WriteFile: in the background on an overlapped handle, else at once (at
// the record's offset when one is given, reporting through the record as well).
// A transfer on a file of the memory folder: always at once, at the handle's file pointer.
BOOL MemoryTransfer(MemoryFileObject& file, std::byte* buffer, DWORD size, LPDWORD count, LPOVERLAPPED overlapped, bool write) {
  if (overlapped) return Fail(ERROR_INVALID_PARAMETER);
  if (!buffer && size) return Fail(ERROR_NOACCESS);
  size_t done = 0;
  const DWORD error = write ? file.Write(buffer, size, &done) : file.Read(buffer, size, &done);
  if (count) *count = static_cast<DWORD>(done);
  return error == ERROR_SUCCESS ? TRUE : Fail(error);
}

BOOL Transfer(HANDLE handle, std::byte* buffer, DWORD size, LPDWORD count, LPOVERLAPPED overlapped, bool write) {
  if (count) *count = 0;
  if (auto memory = MemoryFileFromHandle(handle)) return MemoryTransfer(*memory, buffer, size, count, overlapped, write);
  auto file = HandleTableGetAs<FileObject>(handle);
  if (!file) return FALSE;
  if (!(write ? file->canWrite : file->canRead)) return Fail(ERROR_ACCESS_DENIED);
  if (!buffer && size) return Fail(ERROR_NOACCESS);
  if (file->overlapped && !overlapped) return Fail(ERROR_INVALID_PARAMETER);

  std::shared_ptr<EventObject> event;
  if (overlapped && !OverlappedEvent(*overlapped, &event)) return FALSE;
  const uint64_t offset = overlapped ? OverlappedOffset(*overlapped) : 0;

  if (file->overlapped && size > 0) {
    IoWorker* worker = file->Worker();
    if (!worker) return FALSE;
    worker->Submit(IoRequest{overlapped, std::move(event), buffer, size, offset, CurrentThreadId(), write});
    return Fail(ERROR_IO_PENDING);
  }

  const auto at = overlapped && file->kind == FileKind::Disk ? std::optional<uint64_t>(offset) : std::nullopt;
  size_t done = 0;
  DWORD error = write ? FileWriteNow(*file, buffer, size, at, &done) : FileReadNow(*file, buffer, size, at, &done);
  if (overlapped) {
    std::lock_guard sync(SyncLock());
    OverlappedStartLocked(*overlapped, event.get(), *file);
    OverlappedCompleteLocked(*overlapped, event.get(), *file, error, done);
  } else if (error == ERROR_HANDLE_EOF) {
    error = ERROR_SUCCESS;  // a plain read at the end succeeds with nothing
  }
  if (count) *count = static_cast<DWORD>(done);
  return error == ERROR_SUCCESS ? TRUE : Fail(error);
}

BOOL CancelWhere(HANDLE handle, const std::function<bool(const IoRequest&)>& match, size_t* cancelled) {
  auto file = HandleTableGetAs<FileObject>(handle);
  if (!file) return FALSE;
  IoWorker* worker = file->StartedWorker();
  *cancelled = worker ? worker->Cancel(match) : 0;
  return TRUE;
}

}  // namespace

extern "C" {

KELO_IMPORT BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                                 LPOVERLAPPED lpOverlapped) {
  return Transfer(hFile, static_cast<std::byte*>(lpBuffer), nNumberOfBytesToRead, lpNumberOfBytesRead, lpOverlapped, false);
}

KELO_IMPORT BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                                  LPOVERLAPPED lpOverlapped) {
  // The buffer of a write is only ever read from.
  auto* buffer = static_cast<std::byte*>(const_cast<void*>(lpBuffer));
  return Transfer(hFile, buffer, nNumberOfBytesToWrite, lpNumberOfBytesWritten, lpOverlapped, true);
}

// The result lives in the record, so neither the handle nor the event is needed to read it;
// a wait is for the record itself to complete.
KELO_IMPORT BOOL WINAPI GetOverlappedResult(HANDLE, LPOVERLAPPED lpOverlapped, LPDWORD lpNumberOfBytesTransferred, BOOL bWait) {
  if (!lpOverlapped) return Fail(ERROR_INVALID_PARAMETER);
  auto event = std::dynamic_pointer_cast<EventObject>(
      HandleTableGet(reinterpret_cast<HANDLE>(reinterpret_cast<uintptr_t>(lpOverlapped->hEvent) & ~uintptr_t{1})));
  const uint32_t threadId = CurrentThreadId();
  std::unique_lock lock(SyncLock());
  if (lpOverlapped->Internal == STATUS_PENDING) {
    if (!bWait) return Fail(ERROR_IO_INCOMPLETE);
    OverlappedCompletion().wait(lock, [&] { return lpOverlapped->Internal != STATUS_PENDING; });
    // The wait is on the event as far as the caller can tell: an auto-reset one is taken.
    if (event && event->IsSignaledLocked(threadId)) event->AcquireLocked(threadId);
  }
  if (lpNumberOfBytesTransferred) *lpNumberOfBytesTransferred = static_cast<DWORD>(lpOverlapped->InternalHigh);
  const DWORD error = IoStatusToWin32(lpOverlapped->Internal);
  return error == ERROR_SUCCESS ? TRUE : Fail(error);
}

KELO_IMPORT BOOL WINAPI CancelIo(HANDLE hFile) {
  const uint32_t threadId = CurrentThreadId();
  size_t cancelled;
  return CancelWhere(
      hFile, [threadId](const IoRequest& request) { return request.threadId == threadId; }, &cancelled);
}

KELO_IMPORT BOOL WINAPI CancelIoEx(HANDLE hFile, LPOVERLAPPED lpOverlapped) {
  size_t cancelled;
  if (!CancelWhere(
          hFile, [lpOverlapped](const IoRequest& request) { return !lpOverlapped || request.overlapped == lpOverlapped; }, &cancelled)) {
    return FALSE;
  }
  return cancelled ? TRUE : Fail(ERROR_NOT_FOUND);
}

}  // extern "C"
