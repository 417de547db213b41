#include "page_sender.h"

#include <atomic>

#include "job_status.h"
#include "monitor_log.h"
#include "page_queue.h"
#include "page_transfer.h"
#include "protocol/device_packet.h"

namespace {

// The last job status seen by any port; only used to log changes.
std::atomic<DWORD> lastJobStatus{0xFFFFFFFF};

constexpr int kStatusTextMax = 256;

void SenderErrorSet(PortContext* port) { std::atomic_ref<DWORD>(port->senderError).store(1); }

// PrintStatus of a status record no exchange has filled in.
constexpr DWORD kStatusUnread = 0xFFFFFFFF;

// The printer's status came with this transfer: pages it no longer holds are printed.
void PagesConfirmedUpdate(PortContext* port) {
  if (port->printerStatus.PrintStatus == kStatusUnread) return;
  const DWORD held = port->printerStatus.QueueCount;
  const DWORD printed = port->pagesSent > held ? port->pagesSent - held : 0;
  if (printed > port->pagesConfirmed) port->pagesConfirmed = printed;
}

// Why the page transfer failed, in the words the spooler shows.
LPCWSTR TransferFailureText(LONG result) {
  switch (result) {
    case 0: return W("printer did not take the page");
    case PRN_CMD_WRITE_FAILED: return W("printer did not take the status request");
    case PRN_CMD_READ_FAILED: return W("printer did not answer");
    case PRN_CMD_BAD_RESPONSE: return W("printer gave a malformed answer");
    default: return W("printer could not be reached");
  }
}

// The job's status text in the log's 8-bit characters, cut to fit `text`.
void StatusTextNarrow(LPCWSTR status, char (&text)[kStatusTextMax]) {
  text[0] = '\0';
  if (!status) return;
  // At most 3 bytes a UTF-16 unit, so the characters taken always fit.
  constexpr int kUnitsMax = (kStatusTextMax - 1) / 3;
  const int length = lstrlenW(status);
  const int converted =
      WideCharToMultiByte(CP_ACP, 0, status, length < kUnitsMax ? length : kUnitsMax, text, kStatusTextMax - 1, NULL, NULL);
  text[converted > 0 ? converted : 0] = '\0';
}

// Logs a change of the job's status; TRUE when the user deleted the job.
BOOL JobIsDeleted(PortContext* port) {
  const JOB_INFO_1W* job = JobInfoRead(port);
  if (!job) return FALSE;
  const DWORD old = lastJobStatus.exchange(job->Status);
  if (old != job->Status) {
    char text[kStatusTextMax];
    StatusTextNarrow(job->pStatus, text);
    MonLog("SendToPrinter Status %d -> %d (%s)\n", static_cast<int>(old), static_cast<int>(job->Status), text);
  }
  return (job->Status & JOB_STATUS_DELETING) != 0;
}

// Tells the spooler how many pages of the job went to the printer.
void JobProgressReport(PortContext* port) {
  JOB_INFO_1W* job = JobInfoRead(port);
  if (!job) {
    MonLog("**JobId:%d GetJob Error:%d\n", static_cast<int>(port->jobId), static_cast<int>(GetLastError()));
    return;
  }
  job->PagesPrinted = port->pagesSent;
  JobPrinterFaultClear(port, job);
  if (SetJobW(port->printer, port->jobId, 1, port->jobInfo, JOB_CONTROL_SENT_TO_PRINTER)) {
    MonLog("Total:%d Printed:%d Status:%08x\n", static_cast<int>(job->TotalPages), static_cast<int>(port->pagesSent), job->Status);
  } else {
    MonLog("SetJob Total:%d Error:%d\n", static_cast<int>(job->TotalPages), static_cast<int>(GetLastError()));
  }
}

// Sends one page, asking again every poll interval while the printer has no room for it.
DWORD PageSend(PortContext* port, PageNode* page) {
  for (;;) {
    port->printerStatus.PrintStatus = kStatusUnread;
    const LONG result = PageTransfer(port, page);
    PagesConfirmedUpdate(port);
    MonLog("(th)SendToPrinter Ret:%d\n", static_cast<int>(result));
    if (result > 0) {
      PageNodeFree(page);
      ++port->pagesSent;
      JobProgressReport(port);
      return SENDER_DONE;
    }
    if (JobIsDeleted(port)) {
      MonLog("User Want to delete Page\n");
      break;
    }
    if (result == PAGE_NOT_READY) {
      JobPrinterFaultShow(port, &port->printerStatus);
      if (WaitForSingleObject(g_monitor.stopEvent, SENDER_POLL_MS) == WAIT_TIMEOUT) continue;
      PageNodeFree(page);
      ++port->pagesSent;
      return SENDER_STOPPED;
    }
    if (result == PRN_CMD_NO_DEVICE || result == PRN_CMD_READ_FAILED) {
      MonLog("Predicted Error %d \n", static_cast<int>(result));
    } else {
      MonLog("Unknown Error Ret:%d\n", static_cast<int>(result));
    }
    PageNodeFree(page);
    SenderErrorSet(port);
    // The spooler shows why and runs the job again after the pages printed.
    JobFailureReport(port, TransferFailureText(result), TRUE);
    return SENDER_FAILED;
  }
  PageNodeFree(page);
  SenderErrorSet(port);
  return SENDER_FAILED;
}

}  // namespace

DWORD SenderErrorGet(PortContext* port) { return std::atomic_ref<DWORD>(port->senderError).load(); }

DWORD WINAPI SendToPrinter(LPVOID parameter) {
  auto* port = static_cast<PortContext*>(parameter);
  for (;;) {
    const HANDLE waits[2] = {g_monitor.stopEvent, port->pageSemaphore};
    // A stop event already closed ends the thread as the stop itself would.
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return SENDER_STOPPED;
    PageNode* page = PageQueuePop(port);
    if (!page) {
      if (!port->pageError) return SENDER_DONE;
      MonLog("Page Error Stop\n");
      SenderErrorSet(port);
      JobFailureReport(port, W("a page of the job is too large for the printer"), FALSE);
      return SENDER_FAILED;
    }
    const DWORD result = PageSend(port, page);
    if (result != SENDER_DONE) return result;
  }
}
