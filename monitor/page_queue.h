// The pages of a port between MyWritePort and the sender thread: each page one block holding
// its node, its 128-byte header and its data, queued oldest first under the port's queue
// lock, one count of the page semaphore per queued page.
#pragma once

#include "monitor_state.h"

typedef struct _PageNode {
  struct _PageNode* next;
  PortContext* port;
  DWORD dataLength;  // bytes of page data after the header, at most PAGE_DATA_LENGTH_MAX
} PageNode;

// The header followed by the page data, in the node's own block.
inline BYTE* PageNodeBytes(PageNode* page) { return reinterpret_cast<BYTE*>(page + 1); }

// A page for `header` (128 bytes), the header copied in and room for `dataLength` bytes of
// data. NULL when the length is beyond PAGE_DATA_LENGTH_MAX or the memory cannot be had.
PageNode* PageNodeCreate(PortContext* port, const BYTE* header, DWORD dataLength);
void PageNodeFree(PageNode* page);

// Appends a complete page and raises the page semaphore by one.
void PageQueuePush(PortContext* port, PageNode* page);
// Takes the oldest page off the queue; NULL when it is empty.
PageNode* PageQueuePop(PortContext* port);
// Frees every queued page and brings the page semaphore back to zero. Only while no sender
// thread runs.
void PageQueueDiscard(PortContext* port);
