// The two entries the monitor passes on to the port monitor.
#include "monitor_entries.h"
#include "monitor_log.h"
#include "monitor_state.h"

BOOL WINAPI MyGetPrinterDataFromPort(HANDLE hPort, DWORD ControlID, LPWSTR pValueName, LPWSTR lpInBuffer, DWORD cbInBuffer,
                                     LPWSTR lpOutBuffer, DWORD cbOutBuffer, LPDWORD lpcbReturned) {
  auto* port = static_cast<PortContext*>(hPort);
  BOOL result = FALSE;
  // A ControlID of 0 is refused before the port monitor is asked.
  if (ControlID == 0 || !port) {
    SetLastError(ERROR_INVALID_PARAMETER);
  } else if (!port->portMonitorTable.pfnGetPrinterDataFromPort) {
    SetLastError(ERROR_NOT_SUPPORTED);
  } else {
    result = port->portMonitorTable.pfnGetPrinterDataFromPort(port->portMonitorHandle, ControlID, pValueName, lpInBuffer, cbInBuffer,
                                                              lpOutBuffer, cbOutBuffer, lpcbReturned);
  }
  // The last error is saved around the log line, so the caller sees the port monitor's error or
  // the one set above.
  const DWORD error = GetLastError();
  MonLog("pfnGetPrinterData Id:%08x Value:%ws Ret:%d\n", ControlID, pValueName ? pValueName : W(""), result);
  SetLastError(error);
  return result;
}

BOOL WINAPI MySetPortTimeOuts(HANDLE hPort, LPCOMMTIMEOUTS lpCTO, DWORD reserved) {
  auto* port = static_cast<PortContext*>(hPort);
  if (!port) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!port->portMonitorTable.pfnSetPortTimeOuts) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  // The port monitor's result and last error pass straight back.
  return port->portMonitorTable.pfnSetPortTimeOuts(port->portMonitorHandle, lpCTO, reserved);
}
