// Anonymous pipes: a read end and a write end, as a program's redirected standard streams use.
// A read takes what has arrived (at most nNumberOfBytesToRead), waiting for something; once
// every write end is closed and nothing is left it fails with ERROR_BROKEN_PIPE. A write
// whose read ends are all closed fails with ERROR_NO_DATA. The pipe's buffer is the host's;
// nSize is a hint that is not taken.
#pragma once

#include "win32/base.h"

KELO_IMPORT BOOL WINAPI CreatePipe(PHANDLE hReadPipe, PHANDLE hWritePipe, LPSECURITY_ATTRIBUTES lpPipeAttributes, DWORD nSize);

// The bytes waiting in the pipe, copied into lpBuffer (up to nBufferSize) without taking them;
// lpBytesLeftThisMessage is always 0 (a byte pipe). FALSE with ERROR_BROKEN_PIPE when
// nothing is waiting and every write end is closed.
KELO_IMPORT BOOL WINAPI PeekNamedPipe(HANDLE hNamedPipe, LPVOID lpBuffer, DWORD nBufferSize, LPDWORD lpBytesRead, LPDWORD lpTotalBytesAvail,
                                      LPDWORD lpBytesLeftThisMessage);
