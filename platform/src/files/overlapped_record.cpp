#include "files/overlapped_record.h"

#include <atomic>

#include "files/file_object.h"
#include "files/io_status.h"
#include "kernel/handle_table.h"
#include "kernel/wait.h"
#include "win32/errors.h"

namespace kelo::platform {
namespace {

// Callers may poll HasOverlappedIoCompleted without a lock: the status is published last.
void StoreStatus(OVERLAPPED& overlapped, ULONG_PTR status) {
  std::atomic_ref<ULONG_PTR>(overlapped.Internal).store(status, std::memory_order_release);
}

}  // namespace

uint64_t OverlappedOffset(const OVERLAPPED& overlapped) { return (static_cast<uint64_t>(overlapped.OffsetHigh) << 32) | overlapped.Offset; }

bool OverlappedEvent(const OVERLAPPED& overlapped, std::shared_ptr<EventObject>* event) {
  // The low bit of hEvent only keeps a completion off a completion port.
  auto handle = reinterpret_cast<HANDLE>(reinterpret_cast<uintptr_t>(overlapped.hEvent) & ~uintptr_t{1});
  if (!handle) {
    event->reset();
    return true;
  }
  *event = HandleTableGetAs<EventObject>(handle);
  return *event != nullptr;
}

void OverlappedStartLocked(OVERLAPPED& overlapped, EventObject* event, FileObject& file) {
  overlapped.InternalHigh = 0;
  StoreStatus(overlapped, STATUS_PENDING);
  if (event) event->SetLocked(false);
  file.SetSignaledLocked(false);
}

void OverlappedCompleteLocked(OVERLAPPED& overlapped, EventObject* event, FileObject& file, DWORD error, size_t bytes) {
  overlapped.InternalHigh = bytes;
  StoreStatus(overlapped, IoStatusFromWin32(error));
  if (event) {
    event->SetLocked(true);
    WaitableNotifyLocked(*event);
  }
  file.SetSignaledLocked(true);
  WaitableNotifyLocked(file);
  OverlappedCompletion().notify_all();
}

std::condition_variable& OverlappedCompletion() {
  static auto* completion = new std::condition_variable;  // used by threads that may outlive statics
  return *completion;
}

}  // namespace kelo::platform
