// File handles over descriptors that other parts of the stand-in open themselves (a socket
// to a virtual printer, a printer node under /dev/usb).
#pragma once

#include "win32/base.h"

namespace kelo::platform {

struct FileAccess {
  bool read;
  bool write;
};

// Makes `fd` a file handle, taking ownership of it: it is closed with the handle, or at once
// when this fails. `overlapped` is FILE_FLAG_OVERLAPPED. Access follows the descriptor's open
// mode unless given. Returns INVALID_HANDLE_VALUE with the last error set on failure (a
// folder is refused with ERROR_ACCESS_DENIED).
HANDLE FileHandleFromDescriptor(int fd, bool overlapped);
HANDLE FileHandleFromDescriptor(int fd, bool overlapped, FileAccess access);

// Makes `fd`, an end of a host pipe, a synchronous handle of an anonymous pipe, taking
// ownership of it as above; `inheritable` is the handle's HANDLE_FLAG_INHERIT.
HANDLE PipeHandleFromDescriptor(int fd, FileAccess access, bool inheritable);

}  // namespace kelo::platform
