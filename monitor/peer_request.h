// One request of a status-server connection, turned into its reply in the same buffer.
#pragma once

#include "protocol/peer_packet.h"
#include "win32.h"

// The device exchange a relayed request asks for: the port's printer opened, the command sent,
// the result code returned; `response` receives `responseLength` bytes on success.
typedef LONG (*PeerRelayFunction)(LPCWSTR portName, DWORD cmd, const BYTE* request, DWORD requestLength, BYTE* response,
                                  DWORD responseLength);

// The exchange with the printer of the named port through the device layer, after every page
// transfer under way or waiting.
LONG PeerRelayToPrinter(LPCWSTR portName, DWORD cmd, const BYTE* request, DWORD requestLength, BYTE* response, DWORD responseLength);

// Checks the `received` bytes at the start of `buffer` (PEER_PACKET_MAX bytes) as a request and
// builds its reply there: the echo while `*pastHandshake` is FALSE (and sets it), else the
// relayed exchange for the commands the maintenance client sends (status, cleaning,
// cartridge, check, eject, firmware update); any other command is answered with
// PRN_CMD_REQUEST_TOO_LONG and never reaches `relay`. Returns the reply's length, or 0 when the request is malformed and the
// connection must end. Every log line of a request is written here.
DWORD PeerRequestAnswer(BYTE* buffer, DWORD received, BOOL* pastHandshake, PeerRelayFunction relay);
