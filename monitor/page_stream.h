// Cutting the job stream into pages as the spooler hands it over, in chunks of any size:
// a 128-byte header, then exactly its data length of page data. What is collected of a
// header or a page survives between chunks.
#pragma once

#include "monitor_state.h"

// Takes all `size` bytes: completes headers and pages and queues every complete page for the
// sender. A 128-byte block without the magic values is dropped. A page longer than the
// printer can take, or one whose buffer cannot be had, sets the port's page error and wakes
// the sender to fail the document; the stream after it is dropped.
void PageStreamConsume(PortContext* port, const BYTE* data, DWORD size);

// Forgets the header or page being collected, at the end of a document.
void PageStreamDiscard(PortContext* port);
