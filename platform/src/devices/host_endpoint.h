// The host side of a USB printer: a virtual printer's Unix stream socket, or a Linux USB
// printer's character device node.
#pragma once

#include <string>

#include "files/file_handle.h"

namespace kelo::platform {

// Whether the endpoint exists now as a socket or a character device. Nothing else counts:
// a registration can never make the device calls open a plain file.
bool HostEndpointIsPresent(const std::string& hostPath);

// A descriptor on the endpoint (socket connected, node opened for `access`), or -1 with the
// last error set: ERROR_FILE_NOT_FOUND when it is gone, ERROR_NOT_READY when nothing
// answers at a socket or the node has lost its device.
int HostEndpointOpen(const std::string& hostPath, FileAccess access);

}  // namespace kelo::platform
