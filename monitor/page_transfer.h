// One page to the printer: ask for its status, and when it has room, send the header and the
// data under the device lock.
#pragma once

#include "page_queue.h"

#define PAGE_NOT_READY (-100)     // the printer cannot take the page yet
#define PRINTER_QUEUE_LIMIT 64u   // pages the printer holds at most
#define PAGE_HEADER_PAUSE_MS 20   // the printer needs a moment between a header and its data
#define PAGE_PIECE_MAX 0x400000u  // largest single write of page data

// 1 when the page was sent whole; 0 when a write failed; PAGE_NOT_READY while the printer is
// in error or checking, holds PRINTER_QUEUE_LIMIT pages or has less free memory than the
// page's data; the result of a failed status exchange otherwise.
LONG PageTransfer(PortContext* port, PageNode* page);
