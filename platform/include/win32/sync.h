// Kernel objects for synchronisation and threads, and the waits over them.
#pragma once

#include "win32/base.h"

// INFINITE as a timeout makes a wait never time out. WAIT_FAILED has the same value but appears
// only as a wait's result.
#define INFINITE 0xFFFFFFFF
// WaitForMultipleObjects returns WAIT_OBJECT_0 + i when handle i was signalled, and
// WAIT_ABANDONED_0 + i when it was a mutex whose owner exited. With 3 handles, 0x81 means the
// second was abandoned.
#define WAIT_OBJECT_0 0x00000000L
#define WAIT_ABANDONED_0 0x00000080L
#define WAIT_TIMEOUT 258L
#define WAIT_FAILED 0xFFFFFFFF
// nCount for WaitForMultipleObjects may be at most 64.
#define MAXIMUM_WAIT_OBJECTS 64
// GetExitCodeThread reports 259 while a thread runs, so a thread that returns 259 looks as if it
// is still running.
#define STILL_ACTIVE 259L
// The thread is created held and runs only after ResumeThread.
#define CREATE_SUSPENDED 0x00000004

// The routine's DWORD return value becomes the thread's exit code.
typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID lpThreadParameter);

// Same layout as the x64 SDK's; the stand-in keeps its lock behind DebugInfo.
typedef struct _RTL_CRITICAL_SECTION {
  // The fields add up to 8 + 4 + 4 + 8 + 8 + 8 = 40 bytes. They are left to the critical-section
  // calls below; callers pass only the structure's address.
  PVOID DebugInfo;
  LONG LockCount;
  LONG RecursionCount;
  HANDLE OwningThread;
  HANDLE LockSemaphore;
  ULONG_PTR SpinCount;
} CRITICAL_SECTION, *LPCRITICAL_SECTION, *PCRITICAL_SECTION;

static_assert(sizeof(CRITICAL_SECTION) == 40);

KELO_IMPORT BOOL WINAPI CloseHandle(HANDLE hObject);

// Of the handle flags only HANDLE_FLAG_INHERIT is kept; a mask with
// HANDLE_FLAG_PROTECT_FROM_CLOSE fails with ERROR_NOT_SUPPORTED.
#define HANDLE_FLAG_INHERIT 0x00000001
#define HANDLE_FLAG_PROTECT_FROM_CLOSE 0x00000002
KELO_IMPORT BOOL WINAPI GetHandleInformation(HANDLE hObject, LPDWORD lpdwFlags);
KELO_IMPORT BOOL WINAPI SetHandleInformation(HANDLE hObject, DWORD dwMask, DWORD dwFlags);

KELO_IMPORT HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName);
KELO_IMPORT HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName);
// SetEvent on a manual-reset event releases every waiter, and the event stays signalled until
// ResetEvent. On an auto-reset event it releases one waiter and the event resets itself.
KELO_IMPORT BOOL WINAPI SetEvent(HANDLE hEvent);
KELO_IMPORT BOOL WINAPI ResetEvent(HANDLE hEvent);

KELO_IMPORT HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName);
KELO_IMPORT HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCWSTR lpName);
KELO_IMPORT BOOL WINAPI ReleaseMutex(HANDLE hMutex);

KELO_IMPORT HANDLE WINAPI CreateSemaphoreA(LPSECURITY_ATTRIBUTES lpSemaphoreAttributes, LONG lInitialCount, LONG lMaximumCount,
                                           LPCSTR lpName);
KELO_IMPORT HANDLE WINAPI CreateSemaphoreW(LPSECURITY_ATTRIBUTES lpSemaphoreAttributes, LONG lInitialCount, LONG lMaximumCount,
                                           LPCWSTR lpName);
// The count may not pass lMaximumCount; *lpPreviousCount receives the count from before the
// release.
KELO_IMPORT BOOL WINAPI ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LPLONG lpPreviousCount);

// Initialize before the first Enter and Delete after the last Leave. Each Enter, including a
// repeat by the owning thread, needs its own Leave.
KELO_IMPORT void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
KELO_IMPORT BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount);
KELO_IMPORT void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
// Returns FALSE at once, without waiting, when another thread holds the lock.
KELO_IMPORT BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
KELO_IMPORT void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
KELO_IMPORT void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);

KELO_IMPORT HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress,
                                       LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId);
// Returns the thread's suspend count from before the call.
KELO_IMPORT DWORD WINAPI ResumeThread(HANDLE hThread);
KELO_IMPORT BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
KELO_IMPORT DWORD WINAPI GetCurrentThreadId(void);
KELO_IMPORT DWORD WINAPI GetCurrentProcessId(void);

// Returns WAIT_OBJECT_0, WAIT_TIMEOUT, WAIT_ABANDONED_0 or WAIT_FAILED. A dwMilliseconds of 0
// tests the object without waiting.
KELO_IMPORT DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
KELO_IMPORT DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds);
KELO_IMPORT void WINAPI Sleep(DWORD dwMilliseconds);

#ifdef UNICODE
#  define CreateEvent CreateEventW
#  define CreateMutex CreateMutexW
#  define CreateSemaphore CreateSemaphoreW
#else
#  define CreateEvent CreateEventA
#  define CreateMutex CreateMutexA
#  define CreateSemaphore CreateSemaphoreA
#endif
