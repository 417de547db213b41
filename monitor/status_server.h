// The loopback status server: a listener on the first free port of 0xF800 + 16k and one
// worker per connection, relaying local programs' device commands under the device lock.
#pragma once

#include "win32.h"

#define STATUS_PORT_FIRST 0xF800
#define STATUS_PORT_STEP 16
#define STATUS_PORT_COUNT 16

#define STATUS_CLIENTS_MAX 32             // connections served at once; more are closed at once
#define STATUS_PEER_IDLE_MS 30000         // a connection's wait for a request or a send, at most
#define STATUS_ACCEPT_RETRY_FIRST_MS 100  // after a failed accept; doubled at each failure after
#define STATUS_ACCEPT_RETRY_MAX_MS 5000

// Runs from monitor initialisation until the stop event; returns only when every connection
// worker has ended. A failed accept is retried after a growing pause and never stops the
// monitor. Each connection waits at most g_monitor.peerIdleLimitMs for a request or a send.
DWORD WINAPI StatusListenerThread(LPVOID);
