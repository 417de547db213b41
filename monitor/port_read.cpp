// The spooler's read from the printer: straight from the port's device, never through the port monitor.
#include "device_transfer.h"
#include "monitor_entries.h"
#include "monitor_log.h"
#include "monitor_state.h"

BOOL WINAPI MyReadPort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead) {
  MonLog("MyReadPort");
  auto* port = static_cast<PortContext*>(hPort);
  DWORD read = 0;
  BOOL result = FALSE;
  if (!port || !pBuffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
  } else {
    result = ReadPortAct(port->device ? port->device : INVALID_HANDLE_VALUE, port->ioEvent, pBuffer, cbBuffer, &read) ? TRUE : FALSE;
  }
  if (pcbRead) *pcbRead = read;
  return result;
}
