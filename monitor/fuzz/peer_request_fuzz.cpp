// Arbitrary bytes as a status-server connection's requests: each input is split into requests
// by a leading length byte pair, answered in turn as one connection would.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "peer_request.h"

namespace {

// Writes what a printer could answer, and checks it was never asked for more than a packet.
LONG FuzzRelay(LPCWSTR portName, DWORD, const BYTE*, DWORD requestLength, BYTE* response, DWORD responseLength) {
  if (portName[PEER_PORT_NAME_CHARS - 1] != 0 || requestLength > PEER_PACKET_MAX) __builtin_trap();
  if (responseLength > DEVICE_PAYLOAD_MAX) return PRN_CMD_RESPONSE_TOO_LONG;
  std::memset(response, 0x5A, responseLength);
  return PRN_CMD_SUCCESS;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static BYTE buffer[PEER_PACKET_MAX];
  BOOL pastHandshake = FALSE;
  while (size >= 2) {
    size_t length = (static_cast<size_t>(data[0]) | static_cast<size_t>(data[1]) << 8) % (PEER_PACKET_MAX + 1);
    data += 2;
    size -= 2;
    if (length > size) length = size;
    // What a receive leaves behind a shorter request stays in the buffer, as it would.
    std::memcpy(buffer, data, length);
    data += length;
    size -= length;
    const DWORD reply = PeerRequestAnswer(buffer, static_cast<DWORD>(length), &pastHandshake, FuzzRelay);
    if (reply > PEER_PACKET_MAX) __builtin_trap();
    if (reply == 0) break;
  }
  return 0;
}
