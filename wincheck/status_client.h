// A plain Winsock client of the language monitor's status server on its first loopback port,
// speaking the packets as they travel.
#pragma once

#include "protocol/peer_packet.h"
#include "win32_sockets.h"

namespace kelo::wincheck {

// A blocking TCP connection to 127.0.0.1:`port`, tried again every 100 ms up to `attempts`
// times while the server is still starting; INVALID_SOCKET when none is made.
SOCKET StatusServerConnect(USHORT port, int attempts);

// Sends `length` bytes and receives one reply into `reply` (PEER_PACKET_MAX bytes); the
// reply's length, or -1 when the connection failed or closed.
int StatusExchange(SOCKET peer, const void* request, int length, BYTE* reply);

// A request header for `command` on `portName` with `payloadLength` bytes after it.
PeerPacket StatusRequestMake(DWORD command, const wchar_t* portName, DWORD payloadLength, DWORD inLen);

}  // namespace kelo::wincheck
