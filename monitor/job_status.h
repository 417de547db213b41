// What the monitor tells the spooler about the job of a port beyond its progress: why a page
// waits for the printer, and why the document failed, so that the spooler can show it and
// try the job again after the pages the printer printed.
#pragma once

#include "monitor_state.h"

// The port's job as the spooler has it now, read into the port's job information buffer;
// NULL when it cannot be read.
JOB_INFO_1W* JobInfoRead(PortContext* port);

// Shows the printer fault in `status` (cover open, jam, no ink, no paper...) as the job's
// status text while a page waits, or takes a shown fault away once the printer has none.
// The spooler hears only of changes.
void JobPrinterFaultShow(PortContext* port, const PrinterStatusRecord* status);

// Takes a shown printer fault off the job record `job` (read by JobInfoRead) before it is
// written back.
void JobPrinterFaultClear(PortContext* port, JOB_INFO_1W* job);

// The document failed: the job gets the error bit, `reason` as its status text and the
// pages the printer has printed for certain as its printed-page count; with `restart`, the
// spooler is asked to run it again.
void JobFailureReport(PortContext* port, LPCWSTR reason, BOOL restart);
