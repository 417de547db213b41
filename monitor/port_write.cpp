// The spooler's write of job data. Paging the stream and the sender thread come with the job
// relay; until then no job data is taken, and the spooler is told so.
#include "monitor_entries.h"
#include "monitor_log.h"

BOOL WINAPI MyWritePort(HANDLE, LPBYTE, DWORD, LPDWORD pcbWritten) {
  if (pcbWritten) *pcbWritten = 0;
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}
