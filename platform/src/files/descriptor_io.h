// Single transfers on a file's descriptor, as read(2) and write(2) report them.
#pragma once

#include <cstdint>
#include <optional>
#include <sys/types.h>

namespace kelo::platform {

class FileObject;

// Disk files are read and written at `offset` when one is given, else at the file pointer.
// Interrupted calls are retried; a write never raises SIGPIPE (a closed reader is EPIPE).
ssize_t DescriptorRead(const FileObject& file, void* buffer, size_t size, std::optional<uint64_t> offset);
ssize_t DescriptorWrite(const FileObject& file, const void* buffer, size_t size, std::optional<uint64_t> offset);

}  // namespace kelo::platform
