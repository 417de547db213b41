// The caller's OVERLAPPED record through a request's life: pending while it runs, then its
// status and count, then the event and the file are signalled.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>

#include "kernel/sync_objects.h"
#include "win32/files.h"

namespace kelo::platform {

class FileObject;

// The 64-bit file offset the record names.
uint64_t OverlappedOffset(const OVERLAPPED& overlapped);

// The event named by the record (null when it names none). Returns false with
// ERROR_INVALID_HANDLE when hEvent is not an event.
bool OverlappedEvent(const OVERLAPPED& overlapped, std::shared_ptr<EventObject>* event);

// A request starts: the record reads STATUS_PENDING and 0 bytes, its event and the file are reset.
void OverlappedStartLocked(OVERLAPPED& overlapped, EventObject* event, FileObject& file);

// A request ends with `error` (a Win32 error) after `bytes`: the record takes the status and
// the count first, then the event and the file are set and waiting threads woken.
void OverlappedCompleteLocked(OVERLAPPED& overlapped, EventObject* event, FileObject& file, DWORD error, size_t bytes);

// Notified under the sync lock after every completion.
std::condition_variable& OverlappedCompletion();

}  // namespace kelo::platform
