/*
 * Carries out a read or write at once by looping on DescriptorRead or DescriptorWrite and turning
 * errno values into Win32 errors. A disk read keeps reading until the buffer is full or a read
 * returns 0, while any other kind stops after the first read that returns data; a write loops
 * until every byte is out or a call fails. Each call passes the offset advanced by the bytes
 * already moved, and a disk file's pointer is then moved past them.
 */
#include "files/file_transfer.h"

#include <cerrno>

#include "files/descriptor_io.h"
#include "files/errno_map.h"
#include "files/file_object.h"
#include "win32/errors.h"

#include <unistd.h>

namespace kelo::platform {
namespace {

std::optional<uint64_t> Advanced(std::optional<uint64_t> offset, size_t by) {
  // An absent offset stays absent, so a transfer without one goes on at the descriptor's own
  // position; offset 100 after 40 bytes gives 140.
  return offset ? std::optional<uint64_t>(*offset + by) : std::nullopt;
}

void LeavePointerAfter(const FileObject& file, std::optional<uint64_t> offset, size_t done) {
  if (offset && file.kind == FileKind::Disk) lseek(file.descriptor, static_cast<off_t>(*offset + done), SEEK_SET);
}

}  // namespace

DWORD EndOfStreamError(const FileObject& file) { return file.kind == FileKind::AnonymousPipe ? ERROR_BROKEN_PIPE : ERROR_HANDLE_EOF; }

DWORD WriteError(const FileObject& file, int error) {
  return file.kind == FileKind::AnonymousPipe && error == EPIPE ? ERROR_NO_DATA : ErrnoToWin32(error);
}

bool WriteEndsShort(const FileObject& file, size_t done, int error) {
  return file.kind != FileKind::Disk && done > 0 && (error == EPIPE || error == ECONNRESET);
}

DWORD FileReadNow(const FileObject& file, void* buffer, size_t size, std::optional<uint64_t> offset, size_t* done) {
  auto* bytes = static_cast<std::byte*>(buffer);
  DWORD error = ERROR_SUCCESS;
  size_t total = 0;
  while (total < size) {
    const ssize_t got = DescriptorRead(file, bytes + total, size - total, Advanced(offset, total));
    if (got < 0) {
      error = ErrnoToWin32(errno);
      break;
    }
    if (got == 0) {
      // An end met after some bytes is a plain success with those bytes; only an empty first read
      // reports the end.
      if (total == 0) error = EndOfStreamError(file);
      break;
    }
    total += static_cast<size_t>(got);
    if (file.kind != FileKind::Disk) break;
  }
  LeavePointerAfter(file, offset, total);
  *done = total;
  return error;
}

DWORD FileWriteNow(const FileObject& file, const void* buffer, size_t size, std::optional<uint64_t> offset, size_t* done) {
  const auto* bytes = static_cast<const std::byte*>(buffer);
  DWORD error = ERROR_SUCCESS;
  size_t total = 0;
  while (total < size) {
    const ssize_t put = DescriptorWrite(file, bytes + total, size - total, Advanced(offset, total));
    if (put <= 0) {
      if (put < 0 && WriteEndsShort(file, total, errno)) break;
      // A call that writes 0 bytes without an error ends as ERROR_WRITE_FAULT, since looping on it
      // would never advance total.
      error = put < 0 ? WriteError(file, errno) : ERROR_WRITE_FAULT;
      break;
    }
    total += static_cast<size_t>(put);
  }
  LeavePointerAfter(file, offset, total);
  *done = total;
  return error;
}

}  // namespace kelo::platform
