// One command exchange with the printer under the process-wide device lock.
#pragma once

#include "protocol/device_packet.h"
#include "win32.h"

// Sends `cmd` with `request` (`requestLength` bytes, may be 0) and reads the answer; on
// PRN_CMD_SUCCESS `response` holds exactly `responseLength` bytes, otherwise it is untouched.
// Returns one of the PRN_CMD_* result codes.
LONG SendPrinterCmd(HANDLE device, DWORD cmd, const void* request, DWORD requestLength, void* response, DWORD responseLength);

// The same exchange for a status-server request: it lets every page transfer that is under
// way or waiting go first (device_lock.h).
LONG SendPrinterCmdAfterPages(HANDLE device, DWORD cmd, const void* request, DWORD requestLength, void* response, DWORD responseLength);
