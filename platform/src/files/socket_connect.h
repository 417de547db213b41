// Opening a Unix stream socket at a path, as a device-like file.
#pragma once

#include <string>

namespace kelo::platform {

// A connected socket descriptor, or -1 with errno. A listener whose queue stays full for
// 5 s gives EAGAIN rather than a hang.
int SocketConnect(const std::string& hostPath);

}  // namespace kelo::platform
