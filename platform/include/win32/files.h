// Files, folders and overlapped I/O on drive paths ("c:\temp\x") and device-like handles.
#pragma once

#include <cstddef>

#include "win32/base.h"

// The generic rights occupy the top four bits and the specific file rights the low ones, so both
// kinds can be ORed into one dwDesiredAccess.
#define GENERIC_READ 0x80000000UL
#define GENERIC_WRITE 0x40000000UL
#define GENERIC_EXECUTE 0x20000000UL
#define GENERIC_ALL 0x10000000UL
#define FILE_READ_DATA 0x0001
#define FILE_WRITE_DATA 0x0002
#define FILE_APPEND_DATA 0x0004

// A share mode of 0 refuses other opens of the same file while this handle stays open.
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004

// Dispositions are plain values 1 to 5, not bits, so exactly one is passed; OPEN_ALWAYS, for
// example, opens the file or creates it if missing.
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_NORMAL 0x00000080
// GetFileAttributes returns this on failure; because every bit is set, compare against it before
// testing FILE_ATTRIBUTE_DIRECTORY, or that test would pass.
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFF
// With this flag, ReadFile and WriteFile need an OVERLAPPED and may return FALSE with
// ERROR_IO_PENDING while the request runs.
#define FILE_FLAG_OVERLAPPED 0x40000000
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
// These values are also a legal low half of a large position or size, so a caller that passes a
// high-part pointer checks GetLastError to tell failure apart.
#define INVALID_SET_FILE_POINTER 0xFFFFFFFF
#define INVALID_FILE_SIZE 0xFFFFFFFF

#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002
#define MOVEFILE_DELAY_UNTIL_REBOOT 0x00000004

// Completion state of an overlapped request, as the SDK keeps it in Internal.
#define STATUS_WAIT_0 0x00000000L
// HasOverlappedIoCompleted compares Internal against this, so an OVERLAPPED zeroed before its
// request is issued (Internal 0) already reads as complete.
#define STATUS_PENDING 0x00000103L
#define STATUS_END_OF_FILE 0xC0000011L
#define STATUS_CANCELLED 0xC0000120L

typedef struct _OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  union {
    __extension__ struct {
      // Offset and OffsetHigh form a 64-bit position: 5 GiB (0x140000000) is OffsetHigh 1, Offset
      // 0x40000000.
      DWORD Offset;
      DWORD OffsetHigh;
    };
    PVOID Pointer;
  };
  // The 8-byte union after the two ULONG_PTRs puts hEvent at 24 and makes the record 32 bytes, as
  // asserted.
  HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;

static_assert(sizeof(OVERLAPPED) == 32);
static_assert(offsetof(OVERLAPPED, hEvent) == 24);

// Time-outs of a communications device, in milliseconds.
typedef struct _COMMTIMEOUTS {
  DWORD ReadIntervalTimeout;
  DWORD ReadTotalTimeoutMultiplier;
  DWORD ReadTotalTimeoutConstant;
  DWORD WriteTotalTimeoutMultiplier;
  DWORD WriteTotalTimeoutConstant;
} COMMTIMEOUTS, *LPCOMMTIMEOUTS;

static_assert(sizeof(COMMTIMEOUTS) == 20);

#define HasOverlappedIoCompleted(lpOverlapped) ((lpOverlapped)->Internal != STATUS_PENDING)

// On failure returns INVALID_HANDLE_VALUE, not NULL.
KELO_IMPORT HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                      LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                                      HANDLE hTemplateFile);
KELO_IMPORT HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                      LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                                      HANDLE hTemplateFile);
// A synchronous read at end of file succeeds with 0 bytes read.
KELO_IMPORT BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                                 LPOVERLAPPED lpOverlapped);
KELO_IMPORT BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                                  LPOVERLAPPED lpOverlapped);
// With bWait TRUE it blocks until the request finishes; with FALSE it fails with
// ERROR_IO_INCOMPLETE while the request is still pending.
KELO_IMPORT BOOL WINAPI GetOverlappedResult(HANDLE hFile, LPOVERLAPPED lpOverlapped, LPDWORD lpNumberOfBytesTransferred, BOOL bWait);
KELO_IMPORT BOOL WINAPI CancelIo(HANDLE hFile);
// CancelIo reaches only requests the calling thread issued on the handle; CancelIoEx reaches those
// of any thread, one request or, with NULL, all of them.
KELO_IMPORT BOOL WINAPI CancelIoEx(HANDLE hFile, LPOVERLAPPED lpOverlapped);
KELO_IMPORT DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod);
KELO_IMPORT DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
KELO_IMPORT BOOL WINAPI FlushFileBuffers(HANDLE hFile);

KELO_IMPORT BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
KELO_IMPORT BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
KELO_IMPORT BOOL WINAPI DeleteFileA(LPCSTR lpFileName);
KELO_IMPORT BOOL WINAPI DeleteFileW(LPCWSTR lpFileName);
// With bFailIfExists TRUE, an existing destination makes the copy fail instead of being
// overwritten.
KELO_IMPORT BOOL WINAPI CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists);
KELO_IMPORT BOOL WINAPI CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists);
KELO_IMPORT BOOL WINAPI MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags);
KELO_IMPORT BOOL WINAPI MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags);
KELO_IMPORT DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName);
KELO_IMPORT DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName);
// Returns the length without the NUL, or the needed size including it if nBufferLength is too
// small; the path ends in a backslash.
KELO_IMPORT DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer);
KELO_IMPORT DWORD WINAPI GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer);

#ifdef UNICODE
#  define CreateFile CreateFileW
#  define CreateDirectory CreateDirectoryW
#  define DeleteFile DeleteFileW
#  define CopyFile CopyFileW
#  define MoveFileEx MoveFileExW
#  define GetFileAttributes GetFileAttributesW
#  define GetTempPath GetTempPathW
#else
#  define CreateFile CreateFileA
#  define CreateDirectory CreateDirectoryA
#  define DeleteFile DeleteFileA
#  define CopyFile CopyFileA
#  define MoveFileEx MoveFileExA
#  define GetFileAttributes GetFileAttributesA
#  define GetTempPath GetTempPathA
#endif
