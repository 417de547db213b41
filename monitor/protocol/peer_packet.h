// A device command wrapped for the monitor's loopback service, and the reply payload of every
// maintenance call. The header is followed by the request payload or, in a reply, by InLen
// bytes: ComStatus and the device's response payload.
#pragma once

#include <cstddef>

#include "protocol/device_packet.h"

#define PEER_REQUEST_MAGIC1 0xF5F5F5F5u
#define PEER_REQUEST_MAGIC2 0x5F5F5F5Fu
#define PEER_REPLY_MAGIC1 0x5F5F5F5Fu
#define PEER_REPLY_MAGIC2 0xF5F5F5F5u

#define PEER_HEADER_SIZE 52
#define PEER_PORT_NAME_CHARS 16  // 15 characters and the terminating zero
#define PEER_PACKET_MAX 4096

typedef struct _PeerPacket {
  DWORD Magic1;
  DWORD Magic2;
  DWORD Cmd;
  DWORD Length;  // 52 + request payload length, or 52 + InLen in a reply
  DWORD InLen;   // 4 + the device response payload length wanted
  WCHAR PortName[PEER_PORT_NAME_CHARS];
} PeerPacket;

typedef struct _StatusReply {
  LONG ComStatus;
  PrinterStatusRecord Status;
} StatusReply;

static_assert(sizeof(WCHAR) == 2);
static_assert(sizeof(PeerPacket) == PEER_HEADER_SIZE);
static_assert(offsetof(PeerPacket, Magic2) == 4 && offsetof(PeerPacket, Cmd) == 8 && offsetof(PeerPacket, Length) == 12);
static_assert(offsetof(PeerPacket, InLen) == 16 && offsetof(PeerPacket, PortName) == 20);
static_assert(sizeof(StatusReply) == 36 && offsetof(StatusReply, Status) == 4);
