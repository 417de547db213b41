// One maintenance call: the queue's port name, a connection to the language monitor's status
// server with the echo handshake, one request carrying a device command, and its reply.
#pragma once

#include "protocol/peer_packet.h"

// What came back, for the caller's log.
typedef struct _RemoteCallResult {
  BOOL replied;    // the request went out and a well-formed reply came back
  DWORD received;  // payload bytes of that reply; at most a StatusReply of them were copied
} RemoteCallResult;

// Sends `command` with `payload` (`payloadLength` bytes) for the printer of the queue
// `printer` and copies the reply's payload, as far as it goes, into `reply`. TRUE only when
// the payload was exactly one StatusReply. Starts and ends the socket library itself.
BOOL RemoteCall(HANDLE printer, DWORD command, const void* payload, DWORD payloadLength, StatusReply* reply, RemoteCallResult* result);
