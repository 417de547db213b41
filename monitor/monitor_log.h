// The monitor's log, "C:\temp\kelomon_HHMMSS.log": a new file at each load of the library.
#pragma once

#include "win32.h"

void MonitorLogOpen(void);
void MonitorLogClose(void);

// One stamped line (the message carries its own line end), to the file and the debugger.
void MonLog(const char* format, ...);
