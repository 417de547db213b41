// The exported synchronisation and thread calls.
#include <chrono>
#include <mutex>
#include <thread>

#include "kernel/current_thread.h"
#include "kernel/handle_table.h"
#include "kernel/sync_objects.h"
#include "kernel/thread_object.h"
#include "kernel/wait.h"
#include "win32/errors.h"
#include "win32/sync.h"

#include <unistd.h>

using namespace kelo::platform;

namespace {

// Each thread has its own last error, so a failure in one thread never changes what GetLastError
// reports in another.
thread_local DWORD lastError = ERROR_SUCCESS;

// Named objects are not shared between processes by the system; a name is accepted and
// the object is private, as an unnamed one.
HANDLE InsertNew(std::shared_ptr<KernelObject> object) {
  // Every successful create clears the last error, so a caller reading GetLastError sees success
  // and not an earlier failure.
  HANDLE handle = HandleTableInsert(std::move(object));
  SetLastError(ERROR_SUCCESS);
  return handle;
}

template <typename T, typename F>
BOOL WithObjectLocked(HANDLE handle, F&& change) {
  // Looks the handle up as a T; an unknown handle or one of another kind gives FALSE without
  // running change.
  auto object = HandleTableGetAs<T>(handle);
  if (!object) return FALSE;
  std::lock_guard guard(SyncLock());
  // A change that reports false wakes no waiter; only a change that succeeds can have made the
  // object signalled.
  if (!change(*object)) return FALSE;
  WaitableNotifyLocked(*object);
  return TRUE;
}

HANDLE MutexCreate(BOOL initialOwner) {
  auto mutex = std::make_shared<MutexObject>();
  if (initialOwner) {
    // Ownership is taken under the sync lock before the handle exists, so no other thread can ever
    // see this mutex unowned.
    std::lock_guard guard(SyncLock());
    mutex->AcquireLocked(CurrentThreadId());
  }
  return InsertNew(mutex);
}

HANDLE SemaphoreCreate(LONG initialCount, LONG maximumCount) {
  // Example: initial 3 with maximum 2, or any maximum of 0, fails; initial 0 with maximum 1 gives
  // an unsignalled semaphore.
  if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return InsertNew(std::make_shared<SemaphoreObject>(initialCount, maximumCount));
}

void ThreadRun(std::shared_ptr<ThreadObject> thread, LPTHREAD_START_ROUTINE start, LPVOID parameter) {
  // The new thread takes the id handed to its creator, so GetCurrentThreadId inside it matches
  // what lpThreadId received.
  CurrentThreadAdoptId(thread->id);
  {
    std::unique_lock lock(SyncLock());
    // A thread created with CREATE_SUSPENDED starts with a count of 1 and blocks here until
    // ResumeThread brings it to 0; the predicate also absorbs spurious wakeups.
    thread->resumed.wait(lock, [&] { return thread->suspendCount == 0; });
  }
  const DWORD exitCode = start(parameter);
  // Exit code and finished flag change together under the sync lock, so waiters and
  // GetExitCodeThread never see one without the other; then every waiter on the thread is woken.
  std::lock_guard guard(SyncLock());
  thread->exitCode = exitCode;
  thread->finished = true;
  WaitableNotifyLocked(*thread);
}

}  // namespace

extern "C" {

KELO_IMPORT DWORD WINAPI GetLastError(void) { return lastError; }
KELO_IMPORT void WINAPI SetLastError(DWORD dwErrCode) { lastError = dwErrCode; }

KELO_IMPORT BOOL WINAPI CloseHandle(HANDLE hObject) {
  if (!HandleTableRemove(hObject)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

KELO_IMPORT HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR) {
  return InsertNew(std::make_shared<EventObject>(bManualReset != FALSE, bInitialState != FALSE));
}

KELO_IMPORT HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCWSTR) {
  return InsertNew(std::make_shared<EventObject>(bManualReset != FALSE, bInitialState != FALSE));
}

KELO_IMPORT BOOL WINAPI SetEvent(HANDLE hEvent) {
  // Waiters are woken after the set; on an auto-reset event the first waiter to take it clears it
  // again.
  return WithObjectLocked<EventObject>(hEvent, [](EventObject& event) {
    event.SetLocked(true);
    return true;
  });
}

KELO_IMPORT BOOL WINAPI ResetEvent(HANDLE hEvent) {
  return WithObjectLocked<EventObject>(hEvent, [](EventObject& event) {
    event.SetLocked(false);
    return true;
  });
}

KELO_IMPORT HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCSTR) { return MutexCreate(bInitialOwner); }
KELO_IMPORT HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCWSTR) { return MutexCreate(bInitialOwner); }

KELO_IMPORT BOOL WINAPI ReleaseMutex(HANDLE hMutex) {
  const uint32_t threadId = CurrentThreadId();
  // The caller's id is read before the sync lock is taken; only the owning thread may release, and
  // each release undoes one acquire.
  return WithObjectLocked<MutexObject>(hMutex, [&](MutexObject& mutex) {
    if (mutex.ReleaseLocked(threadId)) return true;
    SetLastError(ERROR_NOT_OWNER);
    return false;
  });
}

KELO_IMPORT HANDLE WINAPI CreateSemaphoreA(LPSECURITY_ATTRIBUTES, LONG lInitialCount, LONG lMaximumCount, LPCSTR) {
  return SemaphoreCreate(lInitialCount, lMaximumCount);
}

KELO_IMPORT HANDLE WINAPI CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG lInitialCount, LONG lMaximumCount, LPCWSTR) {
  return SemaphoreCreate(lInitialCount, lMaximumCount);
}

KELO_IMPORT BOOL WINAPI ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LPLONG lpPreviousCount) {
  return WithObjectLocked<SemaphoreObject>(hSemaphore, [&](SemaphoreObject& semaphore) {
    if (semaphore.ReleaseLocked(lReleaseCount, lpPreviousCount)) return true;
    // The semaphore refused the release: a count of zero or less is a bad parameter, a positive
    // one that would pass the maximum is too many posts.
    SetLastError(lReleaseCount <= 0 ? ERROR_INVALID_PARAMETER : ERROR_TOO_MANY_POSTS);
    return false;
  });
}

KELO_IMPORT HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                                       DWORD dwCreationFlags, LPDWORD lpThreadId) {
  if (!lpStartAddress) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The ThreadObject is shared by the handle table and the running thread, so it lives until both
  // have let go.
  auto thread = std::make_shared<ThreadObject>(ThreadIdAllocate(), (dwCreationFlags & CREATE_SUSPENDED) ? 1 : 0);
  try {
    // Detached: the thread is followed only through its ThreadObject and never joined; std::thread
    // throws std::system_error when it cannot start one.
    std::thread(ThreadRun, thread, lpStartAddress, lpParameter).detach();
  } catch (const std::system_error&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // The id is written before the handle is inserted; unless created suspended, the thread may
  // already be running by then.
  if (lpThreadId) *lpThreadId = thread->id;
  return InsertNew(thread);
}

KELO_IMPORT DWORD WINAPI ResumeThread(HANDLE hThread) {
  auto thread = HandleTableGetAs<ThreadObject>(hThread);
  // An unknown handle gives (DWORD)-1.
  if (!thread) return static_cast<DWORD>(-1);
  std::lock_guard guard(SyncLock());
  const DWORD previous = thread->suspendCount;
  // Returns the count before the call and never goes below 0. Example: created suspended, the
  // first call returns 1 and lets the thread start, a second returns 0 and changes nothing.
  if (previous > 0 && --thread->suspendCount == 0) thread->resumed.notify_all();
  return previous;
}

KELO_IMPORT BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
  auto thread = HandleTableGetAs<ThreadObject>(hThread);
  if (!thread || !lpExitCode) {
    if (thread) SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Read under the sync lock so it pairs with ThreadRun's write; until the thread ends the value
  // is the 259 set at construction.
  std::lock_guard guard(SyncLock());
  *lpExitCode = thread->exitCode;
  return TRUE;
}

KELO_IMPORT DWORD WINAPI GetCurrentThreadId(void) { return CurrentThreadId(); }
KELO_IMPORT DWORD WINAPI GetCurrentProcessId(void) { return static_cast<DWORD>(getpid()); }

KELO_IMPORT DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds) {
  // An empty or oversized list is refused before any handle is looked up; nCount bounds the fixed
  // array below.
  if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  // The shared pointers keep every object alive for the whole wait, even if another thread closes
  // its handle meanwhile.
  std::shared_ptr<Waitable> objects[MAXIMUM_WAIT_OBJECTS];
  for (DWORD i = 0; i < nCount; ++i) {
    objects[i] = HandleTableGetAs<Waitable>(lpHandles[i]);
    if (!objects[i]) return WAIT_FAILED;
    // Taking the same object twice in one wait-all cannot be done at one moment.
    for (DWORD j = 0; bWaitAll && j < i; ++j) {
      if (objects[j] == objects[i]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
      }
    }
  }
  return WaitForObjects(objects, nCount, bWaitAll != FALSE, dwMilliseconds);
}

KELO_IMPORT DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  // One handle waited on as wait-any, so the result is WAIT_OBJECT_0, WAIT_ABANDONED_0,
  // WAIT_TIMEOUT or WAIT_FAILED.
  return WaitForMultipleObjects(1, &hHandle, FALSE, dwMilliseconds);
}

KELO_IMPORT void WINAPI Sleep(DWORD dwMilliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds)); }

}  // extern "C"
