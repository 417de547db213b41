// The driver log: "C:\temp\keloprn_HHMMSS.log", kept only inside the spooler service and only
// when the LogPrint switch is on. Every other process loads the driver without a log.
#pragma once

#include "win32.h"

// Opens the log when the current process is the spooler service ("spoolsv.exe", any case).
// FALSE leaves the log closed.
BOOL DriverLogOpen(void);

// Closes the log and deletes its lock; nothing happens when it is not open.
void DriverLogClose(void);

// One stamped, printf-style text of at most 1023 characters to the debugger output and the
// file. Adds no line end. Returns the length of the text, or 0 while the log is closed.
int DriverLog(const char* format, ...);
