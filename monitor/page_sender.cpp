#include "page_sender.h"

#include <atomic>

#include "monitor_log.h"
#include "page_queue.h"
#include "page_transfer.h"
#include "protocol/device_packet.h"

namespace {

// The last job status seen by any port; only used to log changes.
std::atomic<DWORD> lastJobStatus{0xFFFFFFFF};

constexpr int kStatusTextMax = 256;

void SenderErrorSet(PortContext* port) { std::atomic_ref<DWORD>(port->senderError).store(1); }

JOB_INFO_1W* JobInfoRead(PortContext* port) {
  DWORD needed = 0;
  if (!GetJobW(port->printer, port->jobId, 1, port->jobInfo, sizeof port->jobInfo, &needed)) return NULL;
  return reinterpret_cast<JOB_INFO_1W*>(port->jobInfo);
}

// The job's status text in the log's 8-bit characters, cut to fit `text`.
void StatusTextNarrow(LPCWSTR status, char (&text)[kStatusTextMax]) {
  text[0] = '\0';
  if (!status) return;
  // At most 3 bytes a UTF-16 unit, so the characters taken always fit.
  constexpr int kUnitsMax = (kStatusTextMax - 1) / 3;
  const int length = lstrlenW(status);
  const int converted = WideCharToMultiByte(CP_ACP, 0, status, length < kUnitsMax ? length : kUnitsMax, text, kStatusTextMax - 1, NULL, NULL);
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
  if (SetJobW(port->printer, port->jobId, 1, port->jobInfo, JOB_CONTROL_SENT_TO_PRINTER)) {
    MonLog("Total:%d Printed:%d Status:%08x\n", static_cast<int>(job->TotalPages), static_cast<int>(port->pagesSent), job->Status);
  } else {
    MonLog("SetJob Total:%d Error:%d\n", static_cast<int>(job->TotalPages), static_cast<int>(GetLastError()));
  }
}

// Sends one page, asking again every poll interval while the printer has no room for it.
DWORD PageSend(PortContext* port, PageNode* page) {
  for (;;) {
    const LONG result = PageTransfer(port, page);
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
    break;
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
      return SENDER_FAILED;
    }
    const DWORD result = PageSend(port, page);
    if (result != SENDER_DONE) return result;
  }
}
