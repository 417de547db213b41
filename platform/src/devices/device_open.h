// CreateFile on a device interface path: "\\?\usb#vid_4b45&pid_0300#serial#{28d78fad-...}"
// (or its "\\.\" form) opens the host endpoint of the device behind it.
#pragma once

#include <string_view>

#include "files/file_handle.h"
#include "win32/base.h"

namespace kelo::platform {

// Whether the name has the shape of an interface path: the prefix, then one name with "#"
// in it and no "\".
bool DevicePathIsInterface(std::u16string_view name);

// A device-like file handle on the device whose interface path equals `name` (ASCII case
// ignored). ERROR_FILE_NOT_FOUND when no such device is registered or it is not present
// now, ERROR_NOT_READY when its endpoint does not answer.
HANDLE DeviceInterfaceOpen(std::u16string_view name, FileAccess access, bool overlapped);

}  // namespace kelo::platform
