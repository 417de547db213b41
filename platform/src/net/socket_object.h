// A socket is a file handle on a host socket: its transfers are the file layer's overlapped
// reads and writes, its value is the handle's.
#pragma once

#include <memory>

#include "files/file_object.h"
#include "win32/winsock.h"

namespace kelo::platform {

// The socket's file object, or null with the Winsock last error set (WSANOTINITIALISED before
// WSAStartup, WSAENOTSOCK for anything but a socket).
std::shared_ptr<FileObject> SocketFile(SOCKET s);

// Fails the call with a Winsock error: sets it as the last error and returns SOCKET_ERROR.
int SocketFail(int error);

// 0, or SocketFail(error).
int SocketResult(int error);

}  // namespace kelo::platform
