// The system's USB port monitor as the spooler hosts it behind a language monitor: a MONITOR2
// table whose ports open, start and end documents and close, keeping each port's state.
// It does no I/O: the language monitor opens the printer's device itself.
#pragma once

#include "win32/print_monitor.h"

namespace kelo::platform {

// The table handed to a language monitor's pfnOpenPortEx, and the port monitor's handle
// that goes with it; both live as long as the process.
MONITOR2* UsbPortMonitorTable();
HANDLE UsbPortMonitorHandle();

}  // namespace kelo::platform
