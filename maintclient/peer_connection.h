// A client's connection to the language monitor's status server: finding the server on its
// loopback ports, the echo handshake, and overlapped transfers each waited for within a bound.
// The monitor bounds its own device transfers well below it, so only a monitor that stopped
// answering meets the bound; the call then fails instead of holding its caller for ever.
#pragma once

#include "protocol/peer_packet.h"
#include "win32_sockets.h"

#define STATUS_PORT_FIRST 0xF800
#define STATUS_PORT_STEP 16
#define STATUS_PORT_COUNT 16

// How long one send or receive may take before it is cancelled, in milliseconds.
#define PEER_TRANSFER_BOUND_MS 30000

typedef struct _PeerConnection {
  SOCKET socket;
  HANDLE cancelEvent;     // never set: the first object of every wait, which only its transfer or the bound ends
  HANDLE event;           // auto-reset; signalled when a transfer completes
  DWORD transferBoundMs;  // PEER_TRANSFER_BOUND_MS; shorter only in tests
} PeerConnection;

// Opens an overlapped TCP socket into *peer; logs and FALSE when there is none.
BOOL PeerSocketOpen(SOCKET* peer);

// Connects *peer to the first of the status ports of "LocalHost" that accepts, logging each
// refusal. A socket whose connection was refused is replaced by a fresh one before the next
// port: not every socket layer lets a socket try again. FALSE when no port accepts or no new
// socket can be had; *peer is then a socket to close, or INVALID_SOCKET.
BOOL PeerConnect(SOCKET* peer);

// Sends the echo request and checks the server's answer. Logs what fails.
BOOL PeerHandshake(PeerConnection* connection, BYTE* buffer, DWORD size);

// One overlapped send or receive, waited for at most the connection's bound, after which it
// is cancelled and fails. TRUE with the byte count when it completed; a peer that closed its
// side gives a receive of 0 bytes. Logs what fails.
BOOL PeerSend(PeerConnection* connection, const BYTE* data, DWORD length, DWORD* sent);
BOOL PeerReceive(PeerConnection* connection, BYTE* buffer, DWORD size, DWORD* received);

// Whether a received packet starts with a reply header: the reply's magic values and a
// length field of at least the header. `length` is the number of bytes received.
BOOL PeerReplyHeaderValid(const BYTE* packet, DWORD length, PeerPacket* header);
