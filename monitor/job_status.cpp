/*
 * Turns the printer's status record and document failures into edits of the port's spooler job
 * record. JobInfoRead fills the port's jobInfo buffer at level 1, the edits are made in place, and
 * JobInfoWrite writes the same buffer back. faultShown remembers the fault currently on the job,
 * so the spooler is written to only when that fault changes, and a failure report takes the fault
 * off first.
 */
#include "job_status.h"

#include "monitor_log.h"

namespace {

// The job status bits this file owns; both are cleared before either one is set.
constexpr DWORD kFaultBits = JOB_STATUS_PAPEROUT | JOB_STATUS_USER_INTERVENTION;

// A printer fault: the paper status, or the printer's error state without one.
constexpr DWORD kFaultPrinterError = 0x10000;

// Paper status takes precedence; when it is 0 and PrintStatus is PRINT_STATUS_ERROR, the fault is
// 0x10000.
DWORD PrinterFault(const PrinterStatusRecord* status) {
  if (status->PaperStatus != 0) return status->PaperStatus;
  return status->PrintStatus == PRINT_STATUS_ERROR ? kFaultPrinterError : 0;
}

// The words of the printer's paper status, as the maintenance tools show them.
LPCWSTR PrinterFaultText(DWORD fault) {
  switch (fault) {
    case 2: return W("printer: cover open");
    case 4:
    case 5: return W("printer: paper jam");
    case 6: return W("printer: no ink, ink rejected");
    case 12: return W("printer: load error");
    case 23: return W("printer: no ink and cover open");
    case 26: return W("printer: out of paper");
    case kFaultPrinterError: return W("printer: error");
    default: return W("printer: unknown paper fault");
  }
}

// Writes the port's jobInfo buffer, as last edited in place, back to the job at level 1.
BOOL JobInfoWrite(PortContext* port, DWORD command) { return SetJobW(port->printer, port->jobId, 1, port->jobInfo, command); }

}  // namespace

JOB_INFO_1W* JobInfoRead(PortContext* port) {
  DWORD needed = 0;
  // The record and its strings must fit in JOB_INFO_BUFFER_SIZE bytes, or NULL comes back.
  if (!GetJobW(port->printer, port->jobId, 1, port->jobInfo, sizeof port->jobInfo, &needed)) return NULL;
  return reinterpret_cast<JOB_INFO_1W*>(port->jobInfo);
}

void JobPrinterFaultShow(PortContext* port, const PrinterStatusRecord* status) {
  const DWORD fault = PrinterFault(status);
  if (fault == port->faultShown) return;
  JOB_INFO_1W* job = JobInfoRead(port);
  if (!job) return;
  if (fault == 0) {
    JobPrinterFaultClear(port, job);
  } else {
    // The text is a string literal, so it outlives the write.
    job->pStatus = const_cast<LPWSTR>(PrinterFaultText(fault));
    // Only code 26 (out of paper) sets PAPEROUT; every other fault asks for user intervention.
    job->Status = (job->Status & ~kFaultBits) | (fault == 26 ? JOB_STATUS_PAPEROUT : JOB_STATUS_USER_INTERVENTION);
  }
  const BOOL set = JobInfoWrite(port, 0);
  MonLog("Job Fault:%08x Ret:%d\n", fault, set);
  // faultShown changes only when the write succeeds, so a failed write is tried again on the next
  // call with the same fault.
  if (set) port->faultShown = fault;
}

void JobPrinterFaultClear(PortContext* port, JOB_INFO_1W* job) {
  // Nothing was shown, so the status text and bits read from the spooler stay as they are.
  if (!port->faultShown) return;
  job->pStatus = NULL;
  job->Status &= ~kFaultBits;
  port->faultShown = 0;
}

void JobFailureReport(PortContext* port, LPCWSTR reason, BOOL restart) {
  JOB_INFO_1W* job = JobInfoRead(port);
  if (job) {
    // Clearing first keeps a shown fault's bits and text from outliving the error report.
    JobPrinterFaultClear(port, job);
    job->pStatus = const_cast<LPWSTR>(reason);
    job->Status |= JOB_STATUS_ERROR;
    job->PagesPrinted = port->pagesConfirmed;
    const BOOL set = JobInfoWrite(port, 0);
    MonLog("Job Error:%ws Printed:%d Ret:%d\n", reason, static_cast<int>(port->pagesConfirmed), set);
  }
  // The restart is requested even when the job record could not be read.
  if (restart) SetJobW(port->printer, port->jobId, 0, NULL, JOB_CONTROL_RESTART);
}
