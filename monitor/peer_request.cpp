#include "peer_request.h"

#include <string.h>

#include "device_lookup.h"
#include "monitor_log.h"
#include "printer_command.h"

namespace {

// The largest InLen whose reply still fits the buffer.
constexpr DWORD kReplyPayloadMax = PEER_PACKET_MAX - PEER_HEADER_SIZE;
// The InLen of a response the printer can send: the result code and 0 to 112 bytes.
constexpr DWORD kInLenMin = sizeof(LONG);
constexpr DWORD kInLenMax = sizeof(LONG) + DEVICE_PAYLOAD_MAX;

// Peers may relay what the maintenance client sends, nothing else: the page and document
// commands belong to the monitor's own job relay, and a peer that sent them could stall
// printing with the device lock or upset a document under way.
BOOL PeerMayRelay(DWORD cmd) {
  switch (cmd) {
    case CMD_GET_PRN_STATUS:
    case CMD_PRN_HEAD_CLENING:
    case CMD_CHANGE_CARTRIDGE:
    case CMD_CHECK_STATUS:
    case CMD_EJECT_PAPER:
    case CMD_FW_UPDATE: return TRUE;
    default: return FALSE;
  }
}

// A refused command gets the code of a request the exchange refuses unsent (a payload beyond
// a packet): the client sees the kind of refusal it already knows, and no device I/O happens.
constexpr LONG kCommandRefused = PRN_CMD_REQUEST_TOO_LONG;

// The reply header: magic values swapped, everything else as received.
void ReplyHeaderSet(PeerPacket* packet, DWORD length) {
  packet->Magic1 = PEER_REPLY_MAGIC1;
  packet->Magic2 = PEER_REPLY_MAGIC2;
  packet->Length = length;
}

DWORD Relay(BYTE* buffer, PeerRelayFunction relay) {
  PeerPacket packet;
  memcpy(&packet, buffer, sizeof packet);
  // The name is the client's; it is used only as far as its own field reaches.
  WCHAR portName[PEER_PORT_NAME_CHARS];
  memcpy(portName, packet.PortName, sizeof portName);
  portName[PEER_PORT_NAME_CHARS - 1] = 0;

  const DWORD inLen = packet.InLen;
  // An InLen outside what a printer can answer gets the result alone: the exchange fails
  // before any device I/O, and no byte of the reply pretends to come from the printer.
  const bool answerable = inLen >= kInLenMin && inLen <= kInLenMax;
  const DWORD responseLength = answerable ? inLen - kInLenMin : DEVICE_PAYLOAD_MAX + 1;
  // One byte more than a printer can send, so that the length asked for always fits.
  BYTE response[DEVICE_PAYLOAD_MAX + 1];
  memset(response, 0, sizeof response);
  LONG result = kCommandRefused;
  if (PeerMayRelay(packet.Cmd)) {
    result = relay(portName, packet.Cmd, buffer + PEER_HEADER_SIZE, packet.Length - PEER_HEADER_SIZE, response, responseLength);
  } else {
    MonLog("Peer Command Refused:%d\n", static_cast<int>(packet.Cmd));
  }
  MonLog("Mon Status:%d InLen:%d sS:%d\n", result, inLen, static_cast<int>(sizeof(StatusReply)));

  const DWORD payload = answerable ? inLen : kInLenMin;
  ReplyHeaderSet(&packet, PEER_HEADER_SIZE + payload);
  memcpy(buffer, &packet, sizeof packet);
  memcpy(buffer + PEER_HEADER_SIZE, &result, sizeof result);
  // A failed exchange leaves the response zero: the reply never carries the request's bytes.
  if (answerable) memcpy(buffer + PEER_HEADER_SIZE + sizeof result, response, responseLength);
  return PEER_HEADER_SIZE + payload;
}

}  // namespace

LONG PeerRelayToPrinter(LPCWSTR portName, DWORD cmd, const BYTE* request, DWORD requestLength, BYTE* response, DWORD responseLength) {
  HANDLE device = OpenPrinterDevice(portName);
  if (device == INVALID_HANDLE_VALUE) return PRN_CMD_NO_DEVICE;
  const LONG result = SendPrinterCmdAfterPages(device, cmd, request, requestLength, response, responseLength);
  CloseHandle(device);
  return result;
}

DWORD PeerRequestAnswer(BYTE* buffer, DWORD received, BOOL* pastHandshake, PeerRelayFunction relay) {
  if (received < PEER_HEADER_SIZE) {
    MonLog("Peer Packet Size Error:%d\n", received);
    return 0;
  }
  PeerPacket packet;
  memcpy(&packet, buffer, sizeof packet);
  // A length beyond the bytes that arrived is as malformed as one below the header.
  if (packet.Magic1 != PEER_REQUEST_MAGIC1 || packet.Magic2 != PEER_REQUEST_MAGIC2 || packet.Length < PEER_HEADER_SIZE ||
      packet.Length > received) {
    MonLog("Packet Magic Error M1:%08x M2:%08x L:%08x C:%08x\n", packet.Magic1, packet.Magic2, packet.Length, packet.Cmd);
    return 0;
  }
  MonLog("Packet InLen:%d\n", packet.InLen);
  if (!*pastHandshake) {
    packet.Cmd = 0;
    ReplyHeaderSet(&packet, PEER_HEADER_SIZE);
    memcpy(buffer, &packet, sizeof packet);
    MonLog("Mon Echo\n");
    *pastHandshake = TRUE;
    return PEER_HEADER_SIZE;
  }
  static_assert(kInLenMax <= kReplyPayloadMax);
  return Relay(buffer, relay);
}
