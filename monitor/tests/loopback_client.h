// A client of the status server in the test's own process, through the stand-in's sockets.
#pragma once

#include "win32_sockets.h"

namespace kelo::monitor::testing {

// A connection to the machine's 127.0.0.1 at `port`; INVALID_SOCKET when it was refused.
inline SOCKET LoopbackConnect(u_short port) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return s;
  SOCKADDR_IN address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

}  // namespace kelo::monitor::testing
