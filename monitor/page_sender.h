// The sender thread of a port: one per document, it takes the queued pages in order, waits
// for the printer to have room for each, sends it and reports the progress to the spooler.
#pragma once

#include "monitor_state.h"

#define SENDER_STOPPED 0  // the monitor is shutting down
#define SENDER_DONE 1     // it found the queue empty after a wake-up: the document's end
#define SENDER_FAILED 2   // a page could not be sent, or the job was deleted; senderError is set

#define SENDER_POLL_MS 100  // how often a page that waits asks the printer again

DWORD WINAPI SendToPrinter(LPVOID parameter);

// The sender error as the spooler's threads may read it while the sender runs.
DWORD SenderErrorGet(PortContext* port);
