// The spooler's write of job data: taken whole at once into pages for the sender thread,
// never waiting for the printer.
#include "monitor_entries.h"
#include "monitor_log.h"
#include "page_sender.h"
#include "page_stream.h"

BOOL WINAPI MyWritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten) {
  if (pcbWritten) *pcbWritten = 0;
  auto* port = static_cast<PortContext*>(hPort);
  if (!port || (!pBuffer && cbBuf)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!port->device) {  // no document of ours is open on the port
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const DWORD senderError = SenderErrorGet(port);
  MonLog("MyWritePort Data Recv Len:%08x ThreadError:%d \n", cbBuf, static_cast<int>(senderError));
  if (senderError) {
    MonLog("Thread Out:%d\n", static_cast<int>(senderError));
    SetJobW(port->printer, port->jobId, 0, NULL, JOB_CONTROL_RESTART);
    SetLastError(ERROR_NOT_READY);
    return FALSE;
  }
  PageStreamConsume(port, pBuffer, cbBuf);
  if (pcbWritten) *pcbWritten = cbBuf;
  return TRUE;
}
