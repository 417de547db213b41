// Opening a port on the port monitor, starting and ending documents with the printer's
// consent, and closing the port.
#include <stdlib.h>
#include <string.h>

#include "device_lookup.h"
#include "job_status.h"
#include "monitor_entries.h"
#include "monitor_log.h"
#include "monitor_state.h"
#include "page_queue.h"
#include "page_sender.h"
#include "page_stream.h"
#include "port_list.h"
#include "printer_command.h"
#include "protocol/device_packet.h"

namespace {

constexpr DWORD kPrinterNotFound = 3012;  // ERROR_PRINTER_NOT_FOUND
// The semaphore counts queued pages, plus one wake-up at a document's end or at a page refusal.
constexpr LONG kPageSemaphoreMax = 0x7FFFFFFF;
constexpr DWORD kPrinterInfoBufferSize = 4096;

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

BOOL PrinterStatusSet(HANDLE printer, DWORD status) {
  // At level 0 with PRINTER_CONTROL_SET_STATUS, the status value travels in the buffer pointer
  // itself.
  return SetPrinterW(printer, 0, reinterpret_cast<LPBYTE>(static_cast<ULONG_PTR>(status)), PRINTER_CONTROL_SET_STATUS);
}

// Closes what MyStartDocPort opened for a document it could not start.
void DocumentRelease(PortContext* port) {
  if (port->device) CloseHandle(port->device);
  if (port->printer) ClosePrinter(port->printer);
  // Clearing both handles lets DocumentAbandon, MyEndDocPort and MyClosePort call this again
  // without closing anything twice.
  port->device = NULL;
  port->printer = NULL;
}

// Lets the sender send what is queued (unless it stopped), waits for it to end and leaves
// the queue empty with the page semaphore at zero.
void SenderFinish(PortContext* port) {
  if (port->senderThread) {
    // With the queue empty, the extra count makes the sender pop NULL after the queued pages and
    // return SENDER_DONE. After a sender error, the thread is already returning, so no wake-up is
    // given.
    if (SenderErrorGet(port) == 0) ReleaseSemaphore(port->pageSemaphore, 1, NULL);
    WaitForSingleObject(port->senderThread, INFINITE);
    PortListSenderClose(port);
  }
  // Pages left by a sender that failed or stopped are freed here, so the next document's sender
  // starts with the semaphore at zero.
  PageQueueDiscard(port);
}

// Ends a document the spooler never ended, before the port starts another or closes.
void DocumentAbandon(PortContext* port) {
  // The partial page goes first, so nothing half-collected survives into the next document.
  PageStreamDiscard(port);
  SenderFinish(port);
  DocumentRelease(port);
}

}  // namespace

BOOL WINAPI MyOpenPortEx(HANDLE, HANDLE hMonitorPort, LPWSTR pPortName, LPWSTR, PHANDLE pHandle, struct _MONITOR2* pMonitor2) {
  if (!pHandle || !pMonitor2 || !pMonitor2->pfnOpenPort) return Fail(ERROR_INVALID_PARAMETER);
  HANDLE portMonitorHandle = NULL;
  const BOOL opened = pMonitor2->pfnOpenPort(hMonitorPort, pPortName, &portMonitorHandle);
  MonLog("%s:%ws pfnOpen Ret:%d\n", "MyOpenPortEx", pPortName ? pPortName : W(""), opened);
  if (!opened) return FALSE;

  auto* port = static_cast<PortContext*>(calloc(1, sizeof(PortContext)));
  HANDLE ioEvent = CreateEventW(NULL, TRUE, FALSE, NULL);
  HANDLE pageSemaphore = CreateSemaphoreW(NULL, 0, kPageSemaphoreMax, NULL);
  if (!port || !ioEvent || !pageSemaphore) {
    // A failed calloc is reported as ERROR_NOT_ENOUGH_MEMORY; a failed event or semaphore keeps
    // the error its creation left.
    const DWORD error = port ? GetLastError() : static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY);
    if (ioEvent) CloseHandle(ioEvent);
    if (pageSemaphore) CloseHandle(pageSemaphore);
    free(port);
    // The port monitor's port is closed too, so a failed open holds nothing.
    if (pMonitor2->pfnClosePort) pMonitor2->pfnClosePort(portMonitorHandle);
    return Fail(error);
  }
  port->portMonitorHandle = portMonitorHandle;
  // A table shorter than ours is copied as far as it goes; the rest stays empty.
  const DWORD tableBytes = pMonitor2->cbSize < sizeof(MONITOR2) ? pMonitor2->cbSize : static_cast<DWORD>(sizeof(MONITOR2));
  memcpy(&port->portMonitorTable, pMonitor2, tableBytes);
  port->ioEvent = ioEvent;
  InitializeCriticalSection(&port->queueLock);
  port->pageSemaphore = pageSemaphore;
  PortListAdd(port);
  *pHandle = port;
  return TRUE;
}

BOOL WINAPI MyStartDocPort(HANDLE hPort, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo) {
  MonLog("%s\n", "MyStartDocPort");
  auto* port = static_cast<PortContext*>(hPort);
  if (!port) return Fail(ERROR_INVALID_HANDLE);
  if (!port->portMonitorTable.pfnStartDocPort) return Fail(ERROR_NOT_SUPPORTED);
  const BOOL started = port->portMonitorTable.pfnStartDocPort(port->portMonitorHandle, pPrinterName, JobId, Level, pDocInfo);
  MonLog("%s pfnStart Ret:%d\n", "MyStartDocPort", started);
  if (!started) return FALSE;

  // A document the spooler started but never ended is closed first: its sender is finished and its
  // queue emptied.
  DocumentAbandon(port);
  PRINTER_DEFAULTSW defaults = {NULL, NULL, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(pPrinterName, &port->printer, &defaults)) {
    port->printer = NULL;
    return Fail(kPrinterNotFound);
  }

  // A printer whose level-2 data needs more than 4096 bytes fails the start as printer not found.
  alignas(8) BYTE info[kPrinterInfoBufferSize];
  DWORD needed = 0;
  if (!GetPrinterW(port->printer, 2, info, sizeof info, &needed)) {
    DocumentRelease(port);
    return Fail(kPrinterNotFound);
  }
  LPWSTR portName = reinterpret_cast<PRINTER_INFO_2W*>(info)->pPortName;
  MonLog("Start Doc:%ws Port:%ws\n", pPrinterName, portName ? portName : W(""));

  HANDLE device = OpenPrinterDevice(portName);
  if (device == INVALID_HANDLE_VALUE) {
    MonLog("Device Open Fail %ws %d\n", portName ? portName : W(""), static_cast<int>(GetLastError()));
    DocumentRelease(port);
    return Fail(kPrinterNotFound);
  }
  port->device = device;
  // Per-document state is reset only once the device is open, before the sender thread exists.
  port->headerFill = 0;
  port->senderError = 0;
  port->pageError = 0;
  port->jobId = JobId;
  // A job the spooler runs again goes on after the pages it says were printed, and so does
  // the count.
  const JOB_INFO_1W* job = JobInfoRead(port);
  // Example: a job run again after 3 pages were printed starts with pagesSent and pagesConfirmed
  // at 3, so the progress reports continue from there.
  port->pagesSent = job ? job->PagesPrinted : 0;
  port->pagesConfirmed = port->pagesSent;
  port->faultShown = 0;

  PrinterStatusRecord status;
  // The printer must accept the document's start; a result of 0 or below is a failed exchange and
  // releases the device.
  const LONG result = SendPrinterCmd(device, CMD_START_DOCUMENT, NULL, 0, &status, sizeof status);
  if (result <= 0) {
    MonLog("!!!! SendPrinterCmd Error:%d\n", static_cast<int>(result));
    DocumentRelease(port);
    return Fail(ERROR_INVALID_PARAMETER);
  }
  if (status.PrintStatus == PRINT_STATUS_ERROR) {
    MonLog("PrintStatus:%08x PaperStatus:%08x\n", 0u, status.PaperStatus);
    DocumentRelease(port);
    return Fail(ERROR_NOT_READY);
  }

  // The spooler calls are made under the spooler's own identity, and the client is impersonated
  // again on both paths before returning.
  HANDLE token = RevertToPrinterSelf();
  const BOOL set = PrinterStatusSet(port->printer, PRINTER_STATUS_OFFLINE);
  MonLog("(sd)SetPrinter Ret:%d L:%d\n", set, static_cast<int>(GetLastError()));
  const BOOL senderStarted = PortListSenderStart(port);
  const DWORD threadError = GetLastError();
  // Without a sender, the printer is set back to waiting, as MyEndDocPort would do.
  if (!senderStarted) PrinterStatusSet(port->printer, PRINTER_STATUS_WAITING);
  ImpersonatePrinterClient(token);
  if (!senderStarted) {
    DocumentRelease(port);
    return Fail(threadError);
  }
  return TRUE;
}

BOOL WINAPI MyEndDocPort(HANDLE hPort) {
  MonLog("%s\n", "MyEndDocPort");
  auto* port = static_cast<PortContext*>(hPort);
  if (!port) return Fail(ERROR_INVALID_HANDLE);
  // Bytes of a page record that never came whole: the job lacks a page.
  const BOOL pageCut = port->device && (port->currentPage || port->headerFill > 0);
  PageStreamDiscard(port);
  if (port->portMonitorTable.pfnEndDocPort) {
    const BOOL ended = port->portMonitorTable.pfnEndDocPort(port->portMonitorHandle);
    MonLog("EndDocPort Ret:%d Err:%d\n", ended, static_cast<int>(GetLastError()));
  }
  if (!port->device) return TRUE;  // no document of ours was started

  SenderFinish(port);
  // A job the sender has already failed is not reported a second time.
  if (pageCut && port->senderError == 0) {
    MonLog("Page Cut Short\n");
    JobFailureReport(port, W("the job's data ends inside a page"), FALSE);
  }
  // The spooler hears that the last page was ejected only for a document with no sender error and
  // no cut page.
  if (port->senderError == 0 && !pageCut) {
    const BOOL ejected = SetJobW(port->printer, port->jobId, 0, NULL, JOB_CONTROL_LAST_PAGE_EJECTED);
    MonLog("SetJob Ret:%d Err:%d\n", ejected, static_cast<int>(GetLastError()));
  }
  const BOOL set = PrinterStatusSet(port->printer, PRINTER_STATUS_WAITING);
  MonLog("(ed)SetPrinter Ret:%d L:%d\n", set, static_cast<int>(GetLastError()));

  PrinterStatusRecord status;
  const LONG result = SendPrinterCmd(port->device, CMD_END_DOCUMENT, NULL, 0, &status, sizeof status);
  // The failure is only logged: the document is ended either way, and the call returns TRUE.
  if (result <= 0) MonLog("!!!! SendPrinterCmd Error:%d\n", static_cast<int>(result));

  DocumentRelease(port);
  MonLog("-MyEndDocPort\n");
  return TRUE;
}

BOOL WINAPI MyClosePort(HANDLE hPort) {
  MonLog("%s\n", "MyClosePort");
  auto* port = static_cast<PortContext*>(hPort);
  if (!port) return Fail(ERROR_INVALID_HANDLE);
  if (port->portMonitorTable.pfnClosePort) port->portMonitorTable.pfnClosePort(port->portMonitorHandle);
  DocumentAbandon(port);
  // Removed from the list under its lock before the port is freed, so PortListSendersJoin never
  // walks a freed port.
  PortListRemove(port);
  // The sender has ended by now, so the semaphore, lock and event it used can go.
  CloseHandle(port->pageSemaphore);
  DeleteCriticalSection(&port->queueLock);
  CloseHandle(port->ioEvent);
  free(port);
  return TRUE;
}
