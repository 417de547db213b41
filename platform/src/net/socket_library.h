// The per-process start count of the socket library, which every socket call checks.
#pragma once

namespace kelo::platform {

// Whether WSAStartup has been called more often than WSACleanup.
bool SocketLibraryStarted();

}  // namespace kelo::platform
