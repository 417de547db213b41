// What the monitor keeps for the whole process and for each opened port.
#pragma once

#include "job/page_record.h"
#include "protocol/device_packet.h"
#include "win32.h"

#define MONITOR_HANDLE_VALUE 1234
#define JOB_INFO_BUFFER_SIZE 4096

// Created by InitializePrintMonitor2, closed by MyShutdown.
typedef struct _MonitorState {
  HANDLE stopEvent;               // manual-reset; set once at shutdown and never reset
  HANDLE deviceLock;              // serialises all device I/O of all ports (device_lock.h)
  CRITICAL_SECTION pageTurnLock;  // guards pagesWaiting and noPageWaiting
  LONG pagesWaiting;              // page transfers under way or waiting for the device lock
  HANDLE noPageWaiting;           // manual-reset; set while pagesWaiting is 0
  HANDLE listenerThread;
  CRITICAL_SECTION clientLock;  // guards clientCount and allClientsGone
  LONG clientCount;             // status-server connection workers running
  HANDLE allClientsGone;        // manual-reset; set while clientCount is 0
  DWORD peerIdleLimitMs;        // how long a status connection may wait for a request or a send
  // Told of every turn at the device, under the device lock, with whether it was a status
  // server's; null except in tests that check the turn order from the host's side.
  void (*deviceTurnTaken)(BOOL afterPages);
} MonitorState;

extern MonitorState g_monitor;

struct _PageNode;

// One per opened port; its address is the port handle the spooler holds.
typedef struct _PortContext {
  HANDLE device;  // open from MyStartDocPort to MyEndDocPort, else NULL
  HANDLE ioEvent;
  DWORD jobId;
  DWORD headerFill;
  HANDLE printer;             // the print queue while a document is open, else NULL
  MONITOR2 portMonitorTable;  // the port monitor's own entries
  HANDLE portMonitorHandle;   // the port monitor's handle of this port
  BYTE header[PAGE_HEADER_SIZE];
  DWORD senderError;
  struct _PageNode* currentPage;
  struct _PageNode* queueHead;
  struct _PageNode* queueTail;
  HANDLE pageSemaphore;
  DWORD pagesSent;
  CRITICAL_SECTION queueLock;
  HANDLE senderThread;
  BYTE jobInfo[JOB_INFO_BUFFER_SIZE];  // a JOB_INFO_1W and its strings
  // 1 once the stream held a page this printer cannot take (too long, or no memory for it);
  // written by MyWritePort, read by the sender when it finds the queue empty.
  DWORD pageError;
  struct _PortContext* nextPort;  // the monitor's list of open ports (port_list.h)
  // The printer's status as the page transfer last read it before a page (the sender marks
  // it unread before each transfer); used to count the pages the printer has printed and to
  // show why a page waits.
  PrinterStatusRecord printerStatus;
  // Pages of the job the printer has printed for certain: those of earlier runs, and the
  // pages sent minus those the printer reported still holding.
  DWORD pagesConfirmed;
  // The printer fault shown as the job's status text (job_status.h), 0 for none.
  DWORD faultShown;
} PortContext;

static_assert(offsetof(PortContext, jobInfo) % alignof(JOB_INFO_1W) == 0);
