// The entries of the monitor's function table.
#pragma once

#include "win32.h"

BOOL WINAPI MyOpenPortEx(HANDLE hMonitor, HANDLE hMonitorPort, LPWSTR pPortName, LPWSTR pPrinterName, PHANDLE pHandle,
                         struct _MONITOR2* pMonitor2);
BOOL WINAPI MyStartDocPort(HANDLE hPort, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo);
BOOL WINAPI MyWritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten);
BOOL WINAPI MyReadPort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead);
BOOL WINAPI MyEndDocPort(HANDLE hPort);
BOOL WINAPI MyClosePort(HANDLE hPort);
BOOL WINAPI MyGetPrinterDataFromPort(HANDLE hPort, DWORD ControlID, LPWSTR pValueName, LPWSTR lpInBuffer, DWORD cbInBuffer,
                                     LPWSTR lpOutBuffer, DWORD cbOutBuffer, LPDWORD lpcbReturned);
BOOL WINAPI MySetPortTimeOuts(HANDLE hPort, LPCOMMTIMEOUTS lpCTO, DWORD reserved);
// Sets the stop event, waits for the listener and for the senders of open documents, and only then
// frees the process-wide state.
VOID WINAPI MyShutdown(HANDLE hMonitor);
