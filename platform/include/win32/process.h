// Processes: starting programs on the same machine, waiting for them, their exit codes, and
// the standard handles a process was given.
//
// What the stand-in does not do, and how it says so:
//  - CREATE_SUSPENDED, DEBUG_PROCESS, DEBUG_ONLY_THIS_PROCESS and EXTENDED_STARTUPINFO_PRESENT:
//    FALSE with ERROR_NOT_SUPPORTED; a creation flag it does not know: ERROR_INVALID_PARAMETER.
//    Console, window and priority flags are accepted and change nothing.
//  - lpEnvironment must be null (the child inherits the environment): a block fails with
//    ERROR_NOT_SUPPORTED.
//  - Of the inheritable handles only the standard ones reach the child: its handle table is
//    its own, and nothing passes handle values to it.
//  - Without STARTF_USESTDHANDLES the child shares the caller's own standard streams (those
//    the host gave it; SetStdHandle does not change them).
//  - A standard handle the child cannot inherit (bInheritHandles FALSE, a handle that is not
//    inheritable, not a file or pipe, or null) gives it an empty stream in that place: reads
//    find the end, writes go nowhere.
//  - With a null application name the program is the command line's first token, quoted or up
//    to the first blank; Windows' retries of longer unquoted prefixes that contain blanks are
//    not made. The search path is the caller's image folder, the current folder,
//    C:\Windows\System32 and C:\Windows (the machine keeps no PATH of its own).
//  - Exit codes are those of the host, 0 to 255. A program ended by a signal reports what
//    Windows reports for the like ending: 0xC0000005 for SIGSEGV and SIGBUS, 0xC000001D for
//    SIGILL, 0xC0000094 for SIGFPE, 3 for SIGABRT (abort), 0xC000013A for SIGINT, else 1;
//    after TerminateProcess, the code it was given.
#pragma once

#include <cstddef>

#include "win32/base.h"

#define DEBUG_PROCESS 0x00000001
#define DEBUG_ONLY_THIS_PROCESS 0x00000002
#define DETACHED_PROCESS 0x00000008
#define CREATE_NEW_CONSOLE 0x00000010
#define NORMAL_PRIORITY_CLASS 0x00000020
#define IDLE_PRIORITY_CLASS 0x00000040
#define HIGH_PRIORITY_CLASS 0x00000080
#define CREATE_NEW_PROCESS_GROUP 0x00000200
#define CREATE_UNICODE_ENVIRONMENT 0x00000400
#define BELOW_NORMAL_PRIORITY_CLASS 0x00004000
#define ABOVE_NORMAL_PRIORITY_CLASS 0x00008000
#define EXTENDED_STARTUPINFO_PRESENT 0x00080000
#define CREATE_DEFAULT_ERROR_MODE 0x04000000
#define CREATE_NO_WINDOW 0x08000000

#define STARTF_USESHOWWINDOW 0x00000001
#define STARTF_USESTDHANDLES 0x00000100

#define STD_INPUT_HANDLE (static_cast<DWORD>(-10))
#define STD_OUTPUT_HANDLE (static_cast<DWORD>(-11))
#define STD_ERROR_HANDLE (static_cast<DWORD>(-12))

typedef struct _STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
} STARTUPINFOA, *LPSTARTUPINFOA;

typedef struct _STARTUPINFOW {
  DWORD cb;
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
} STARTUPINFOW, *LPSTARTUPINFOW;

typedef struct _PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
} PROCESS_INFORMATION, *PPROCESS_INFORMATION, *LPPROCESS_INFORMATION;

static_assert(sizeof(STARTUPINFOA) == 104 && sizeof(STARTUPINFOW) == 104);
static_assert(offsetof(STARTUPINFOW, dwFlags) == 60 && offsetof(STARTUPINFOW, wShowWindow) == 64);
static_assert(offsetof(STARTUPINFOW, lpReserved2) == 72);
static_assert(offsetof(STARTUPINFOW, hStdInput) == 80 && offsetof(STARTUPINFOW, hStdOutput) == 88);
static_assert(offsetof(STARTUPINFOW, hStdError) == 96);
static_assert(offsetof(STARTUPINFOA, hStdInput) == 80 && offsetof(STARTUPINFOA, hStdError) == 96);
static_assert(sizeof(PROCESS_INFORMATION) == 24 && offsetof(PROCESS_INFORMATION, dwThreadId) == 20);

// The program runs on this machine: the child gets its root, its current folder
// (lpCurrentDirectory, else the caller's) and reports the Windows path it was started by as
// its executable; its arguments are the command line split as the Windows runtime splits it.
// A program path maps to the host through the drive paths; "x.exe" that the host lacks runs
// the host program "x" beside it; C:\Windows\System32 holds the stand-in's own system
// programs (pnputil.exe). The application name is used as given, relative to the current
// folder; a command line's program without extension gets ".exe". Program not found: ERROR_FILE_NOT_FOUND; a folder: ERROR_ACCESS_DENIED; a
// file that is no program: ERROR_BAD_EXE_FORMAT; a current folder that is none: ERROR_DIRECTORY.
KELO_IMPORT BOOL WINAPI CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES lpProcessAttributes,
                                       LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles, DWORD dwCreationFlags,
                                       LPVOID lpEnvironment, LPCSTR lpCurrentDirectory, LPSTARTUPINFOA lpStartupInfo,
                                       LPPROCESS_INFORMATION lpProcessInformation);
KELO_IMPORT BOOL WINAPI CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES lpProcessAttributes,
                                       LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles, DWORD dwCreationFlags,
                                       LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                                       LPPROCESS_INFORMATION lpProcessInformation);

// STILL_ACTIVE while the process runs. The process and thread handles are signalled when it ends.
KELO_IMPORT BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
// Ends the process; once its handle is signalled it reports uExitCode. ERROR_ACCESS_DENIED when
// it has ended already.
KELO_IMPORT BOOL WINAPI TerminateProcess(HANDLE hProcess, UINT uExitCode);
KELO_IMPORT DWORD WINAPI GetProcessId(HANDLE Process);

// Null when the process has no such stream.
KELO_IMPORT HANDLE WINAPI GetStdHandle(DWORD nStdHandle);
KELO_IMPORT BOOL WINAPI SetStdHandle(DWORD nStdHandle, HANDLE hHandle);

#ifdef UNICODE
#  define STARTUPINFO STARTUPINFOW
#  define LPSTARTUPINFO LPSTARTUPINFOW
#  define CreateProcess CreateProcessW
#else
#  define STARTUPINFO STARTUPINFOA
#  define LPSTARTUPINFO LPSTARTUPINFOA
#  define CreateProcess CreateProcessA
#endif
