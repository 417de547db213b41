// The spooler port of a print queue, as a request to the status server names it.
#pragma once

#include "protocol/peer_packet.h"

// Copies the queue's port name, zero-filled, into `portName` (PEER_PORT_NAME_CHARS units).
// FALSE, logged, when the queue's record cannot be read or the name does not fit the field.
BOOL QueuePortName(HANDLE printer, WCHAR* portName);
