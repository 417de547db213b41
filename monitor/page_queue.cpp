/*
 * Allocates page nodes and keeps each port's first-in, first-out list of them under the port's
 * queueLock. Each allocation holds the node, the page header and dataLength data bytes, and only
 * the header is copied in at creation. pageSemaphore gains one count per page pushed, so a waiting
 * sender wakes once for each page.
 */
#include "page_queue.h"

#include <stdlib.h>
#include <string.h>

PageNode* PageNodeCreate(PortContext* port, const BYTE* header, DWORD dataLength) {
  if (dataLength > PAGE_DATA_LENGTH_MAX) return NULL;
  // Page buffers are overwritten whole before use: no need to clear them.
  auto* page = static_cast<PageNode*>(malloc(sizeof(PageNode) + PAGE_HEADER_SIZE + dataLength));
  if (!page) return NULL;
  page->next = NULL;
  page->port = port;
  page->dataLength = dataLength;
  memcpy(PageNodeBytes(page), header, PAGE_HEADER_SIZE);
  return page;
}

void PageNodeFree(PageNode* page) { free(page); }

void PageQueuePush(PortContext* port, PageNode* page) {
  page->next = NULL;
  EnterCriticalSection(&port->queueLock);
  if (port->queueTail) {
    port->queueTail->next = page;
  } else {
    port->queueHead = page;
  }
  port->queueTail = page;
  LeaveCriticalSection(&port->queueLock);
  // The count is released after the lock is left, and only once the node can already be popped.
  ReleaseSemaphore(port->pageSemaphore, 1, NULL);
}

PageNode* PageQueuePop(PortContext* port) {
  EnterCriticalSection(&port->queueLock);
  PageNode* page = port->queueHead;
  if (page) {
    port->queueHead = page->next;
    if (!port->queueHead) port->queueTail = NULL;
  }
  LeaveCriticalSection(&port->queueLock);
  return page;
}

void PageQueueDiscard(PortContext* port) {
  while (PageNode* page = PageQueuePop(port)) PageNodeFree(page);
  // Drains the remaining counts so that a later wait does not wake for pages that have already
  // been freed.
  while (WaitForSingleObject(port->pageSemaphore, 0) == WAIT_OBJECT_0) {
  }
}
