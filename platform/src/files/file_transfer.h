// Synchronous reads and writes with ReadFile's and WriteFile's meaning: a disk read fills the
// buffer or stops at the end of the file, a device-like read takes what one read returns, a
// write writes everything (a device-like write whose peer hung up part-way ends short,
// without an error).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "win32/base.h"

namespace kelo::platform {

class FileObject;

// Whether a write that met `error` (an errno value) after `done` bytes ends as a success with
// those bytes: a device-like peer that hung up part-way took what went out, as a device
// reports the bytes it took; the next write meets the error.
bool WriteEndsShort(const FileObject& file, size_t done, int error);

// The error of a read that finds a stream's end with nothing read: ERROR_HANDLE_EOF, or
// ERROR_BROKEN_PIPE for an anonymous pipe whose write ends are all closed.
DWORD EndOfStreamError(const FileObject& file);
// The Win32 error of a failed write (an errno value): an anonymous pipe without a reader
// is ERROR_NO_DATA.
DWORD WriteError(const FileObject& file, int error);

// Both return the Win32 error (ERROR_HANDLE_EOF for a read that found nothing at the end)
// and set *done to the bytes transferred. With an offset, a disk file is read or written
// there and its file pointer left after the transfer.
DWORD FileReadNow(const FileObject& file, void* buffer, size_t size, std::optional<uint64_t> offset, size_t* done);
DWORD FileWriteNow(const FileObject& file, const void* buffer, size_t size, std::optional<uint64_t> offset, size_t* done);

}  // namespace kelo::platform
