/*
 * Cuts the spooler's chunks into pages for the sender. While no page is current, bytes fill the
 * port's header buffer; once a page exists, they fill its data. headerFill counts the bytes
 * collected of whichever is being filled. HeaderComplete turns a full header into a page node or
 * drops it, and PageComplete queues a finished page and goes back to collecting a header. Once
 * pageError is set, no further bytes are taken.
 */
#include "page_stream.h"

#include <string.h>

#include "monitor_log.h"
#include "page_queue.h"

namespace {

DWORD Smaller(DWORD a, DWORD b) { return a < b ? a : b; }

void PageComplete(PortContext* port, PageNode* page) {
  PageQueuePush(port, page);
  MonLog("One Page Received Size:%08x\n", page->dataLength);
  // headerFill was counting data bytes, so it is reset here for the next header.
  port->currentPage = NULL;
  port->headerFill = 0;
}

// The stream cannot be followed past this page: the sender finds the queue empty after the
// pages before it and fails the document there.
void PageRefuse(PortContext* port) {
  port->pageError = 1;
  ReleaseSemaphore(port->pageSemaphore, 1, NULL);
}

// A whole header is in the header buffer: starts its page, or drops the block.
void HeaderComplete(PortContext* port) {
  port->headerFill = 0;
  PageHeader header;
  PageHeaderDecode(port->header, &header);
  if (!PageHeaderHasMagic(&header)) {
    MonLog("Header Magic Error M1:%08x M2:%08x\n", header.Magic1, header.Magic2);
    // Only these 128 bytes are dropped, with no page error; the bytes after them are read as a new
    // header.
    return;
  }
  if (header.DataLength > PAGE_DATA_LENGTH_MAX) {
    MonLog("Page Size Error:%08x Max:%08x\n", header.DataLength, PAGE_DATA_LENGTH_MAX);
    PageRefuse(port);
    return;
  }
  PageNode* page = PageNodeCreate(port, port->header, header.DataLength);
  if (!page) {
    MonLog("Page Memory Error:%08x\n", header.DataLength);
    PageRefuse(port);
    return;
  }
  port->currentPage = page;
  // A zero-length page is queued at once, since a chunk ending right after its header would
  // otherwise leave it current until the next chunk.
  if (page->dataLength == 0) PageComplete(port, page);
}

}  // namespace

void PageStreamConsume(PortContext* port, const BYTE* data, DWORD size) {
  while (size > 0 && !port->pageError) {
    PageNode* page = port->currentPage;
    if (!page) {
      const DWORD take = Smaller(size, PAGE_HEADER_SIZE - port->headerFill);
      memcpy(port->header + port->headerFill, data, take);
      port->headerFill += take;
      data += take;
      size -= take;
      if (port->headerFill == PAGE_HEADER_SIZE) HeaderComplete(port);
      continue;
    }
    // Here headerFill counts data bytes, since the header already sits in the node. With
    // dataLength 300 and chunks of 200 and 150, the second chunk supplies 100 bytes and its last
    // 50 begin the next header.
    const DWORD take = Smaller(size, page->dataLength - port->headerFill);
    memcpy(PageNodeBytes(page) + PAGE_HEADER_SIZE + port->headerFill, data, take);
    port->headerFill += take;
    data += take;
    size -= take;
    if (port->headerFill == page->dataLength) PageComplete(port, page);
  }
}

void PageStreamDiscard(PortContext* port) {
  if (port->currentPage) {
    MonLog("Data Exit!!!!!!!!\n");
    PageNodeFree(port->currentPage);
    port->currentPage = NULL;
  }
  port->headerFill = 0;
}
