// The ports the monitor has open, so that MyShutdown can wait for the sender threads of their
// documents before it frees the stop event and the device lock those threads use. The list
// and its lock live as long as the library.
#pragma once

#include "monitor_state.h"

// Library load and unload.
void PortListInit();
void PortListDestroy();

void PortListAdd(PortContext* port);
void PortListRemove(PortContext* port);

// Starts the sender thread of the port's document; FALSE, with the last error, when it cannot.
BOOL PortListSenderStart(PortContext* port);
// Closes the handle of the port's sender thread once the thread has ended.
void PortListSenderClose(PortContext* port);
// Waits for the sender thread of every open port to end; the stop event must be set.
void PortListSendersJoin();
