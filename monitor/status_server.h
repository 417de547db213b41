// The loopback status server: a listener on the first free port of 0xF800 + 16k and one
// worker per connection, relaying local programs' device commands under the device lock.
#pragma once

#include "win32.h"

#define STATUS_PORT_FIRST 0xF800
#define STATUS_PORT_STEP 16
#define STATUS_PORT_COUNT 16

// Runs from monitor initialisation until the stop event; returns only when every connection
// worker has ended.
DWORD WINAPI StatusListenerThread(LPVOID);
