/*
 * Connects to the monitor's status server on a loopback TCP port, builds request headers, and runs
 * request/reply exchanges. A caller connects once, sends zero-filled headers that
 * StatusRequestMake prepares, and reads each reply with a single recv.
 */
#include "status_client.h"

#include <string.h>

namespace kelo::wincheck {

// A fresh socket is made on each attempt because a failed one is closed. An attempts value of 0 or
// less returns INVALID_SOCKET at once, and a failure to create a socket ends the retries.
SOCKET StatusServerConnect(USHORT port, int attempts) {
  for (int attempt = 0; attempt < attempts; ++attempt) {
    SOCKET peer = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (peer == INVALID_SOCKET) return INVALID_SOCKET;
    SOCKADDR_IN address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return peer;
    closesocket(peer);
    Sleep(100);
  }
  return INVALID_SOCKET;
}

int StatusExchange(SOCKET peer, const void* request, int length, BYTE* reply) {
  // A partial send counts as failure.
  if (send(peer, static_cast<const char*>(request), length, 0) != length) return -1;
  const int received = recv(peer, reinterpret_cast<char*>(reply), PEER_PACKET_MAX, 0);
  // A closed connection (0) and SOCKET_ERROR both become -1.
  return received > 0 ? received : -1;
}

PeerPacket StatusRequestMake(DWORD command, const wchar_t* portName, DWORD payloadLength, DWORD inLen) {
  PeerPacket packet;
  // Zeroing first keeps the unused fields at 0. With wcsncpy stopping at PEER_PORT_NAME_CHARS - 1
  // characters, PortName always ends in a zero.
  memset(&packet, 0, sizeof packet);
  packet.Magic1 = PEER_REQUEST_MAGIC1;
  packet.Magic2 = PEER_REQUEST_MAGIC2;
  packet.Cmd = command;
  // For example, a 4-byte payload gives 52 + 4 = 56.
  packet.Length = PEER_HEADER_SIZE + payloadLength;
  packet.InLen = inLen;
  if (portName != NULL) wcsncpy(reinterpret_cast<wchar_t*>(packet.PortName), portName, PEER_PORT_NAME_CHARS - 1);
  return packet;
}

}  // namespace kelo::wincheck
