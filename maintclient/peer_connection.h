// A client's connection to the language monitor's status server: finding the server on its
// loopback ports, the echo handshake, and overlapped transfers waited for without limit
// (the monitor bounds its own device transfers, so an answer always comes).
#pragma once

#include "protocol/peer_packet.h"
#include "win32_sockets.h"

#define STATUS_PORT_FIRST 0xF800
#define STATUS_PORT_STEP 16
#define STATUS_PORT_COUNT 16

typedef struct _PeerConnection {
  SOCKET socket;
  HANDLE cancelEvent;  // never set: the first object of every wait, so only a transfer ends one
  HANDLE event;        // auto-reset; signalled when a transfer completes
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

// One overlapped send or receive, waited for. TRUE with the byte count when it completed;
// a peer that closed its side gives a receive of 0 bytes. Logs what fails.
BOOL PeerSend(PeerConnection* connection, const BYTE* data, DWORD length, DWORD* sent);
BOOL PeerReceive(PeerConnection* connection, BYTE* buffer, DWORD size, DWORD* received);

// Whether a received packet starts with a reply header: the reply's magic values and a
// length field of at least the header. `length` is the number of bytes received.
BOOL PeerReplyHeaderValid(const BYTE* packet, DWORD length, PeerPacket* header);
