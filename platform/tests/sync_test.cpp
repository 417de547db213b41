/*
 * Checks the emulated Win32 synchronisation objects: manual- and auto-reset events, semaphores,
 * recursive and abandonable mutexes, threads with suspended start and exit codes, critical
 * sections and the per-thread last error. Tests with helper threads share a small struct through
 * the thread parameter. They read what the thread wrote only after waiting on its handle, so the
 * thread's end orders its writes. Handle closes its handle when it leaves scope; objects whose
 * close the test checks or does itself stay raw HANDLEs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "win32.h"

namespace {

// Generous bound for things that must happen "soon"; no test relies on it being short.
constexpr DWORD kSoon = 10000;

struct Handle {
  HANDLE value;
  explicit Handle(HANDLE h) : value(h) {}
  // A null value, as from a failed creation, is not closed.
  ~Handle() {
    if (value) CloseHandle(value);
  }
  // Converts implicitly so a Handle can go where a HANDLE is expected, as in the arrays passed to
  // WaitForMultipleObjects.
  operator HANDLE() const { return value; }
};

TEST(Events, ManualResetReleasesEveryWaitAndStaysSet) {
  Handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  ASSERT_TRUE(SetEvent(event));
  // Two successful zero-timeout waits in a row show that waiting does not consume a manual-reset
  // event.
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  ASSERT_TRUE(ResetEvent(event));
  // After ResetEvent even a short wait times out.
  EXPECT_EQ(WaitForSingleObject(event, 20), static_cast<DWORD>(WAIT_TIMEOUT));
}

struct AutoResetRace {
  HANDLE event;
  // Atomic because the four waiting threads may increment it concurrently.
  std::atomic<int> woken{0};
};

DWORD WINAPI WaitOnceForEvent(LPVOID parameter) {
  auto* race = static_cast<AutoResetRace*>(parameter);
  // Counts only a real wake. The count is raised before the thread ends, so the test sees it once
  // the thread's handle is signalled.
  if (WaitForSingleObject(race->event, INFINITE) == WAIT_OBJECT_0) race->woken++;
  return 0;
}

TEST(Events, AutoResetIsConsumedByExactlyOneWaiter) {
  AutoResetRace race;
  race.event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::vector<HANDLE> waiting(4);
  // All four threads share one race struct and wait on the same auto-reset event.
  for (auto& thread : waiting) thread = CreateThread(nullptr, 0, WaitOnceForEvent, &race, 0, nullptr);

  // Each set ends exactly one waiter and leaves the event reset; the others keep waiting.
  for (int round = 1; round <= 4; ++round) {
    ASSERT_TRUE(SetEvent(race.event));
    // WAIT_OBJECT_0 is 0, so a success is directly the index of the thread that ended; a timeout
    // or failure is larger than any index and fails the ASSERT below.
    DWORD ended = WaitForMultipleObjects(static_cast<DWORD>(waiting.size()), waiting.data(), FALSE, kSoon);
    ASSERT_LT(ended, waiting.size());
    CloseHandle(waiting[ended]);
    // The ended thread is closed and dropped so the next round waits only on those still blocked;
    // after round 4 the vector is empty.
    waiting.erase(waiting.begin() + ended);
    EXPECT_EQ(WaitForSingleObject(race.event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    // Exactly one more thread woke per set, so the count equals the round.
    EXPECT_EQ(race.woken.load(), round);
  }
  CloseHandle(race.event);
}

TEST(Waits, AnyReportsTheLowestSignalledIndex) {
  Handle a(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  Handle b(CreateEventW(nullptr, TRUE, TRUE, nullptr));
  Handle c(CreateEventW(nullptr, TRUE, TRUE, nullptr));
  HANDLE all[] = {a, b, c};
  // b and c are both set and a is not; the lowest signalled index, 1, is reported.
  EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), static_cast<DWORD>(WAIT_OBJECT_0 + 1));
}

TEST(Waits, AllTakesNothingUntilEveryObjectIsSignalled) {
  Handle semaphore(CreateSemaphoreW(nullptr, 1, 5, nullptr));
  Handle event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  HANDLE both[] = {semaphore, event};
  // The semaphore (count 1) is available but the event is not, so wait-all times out.
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 30), static_cast<DWORD>(WAIT_TIMEOUT));
  // The failed wait-all must not have taken the semaphore's count.
  LONG previous = -1;
  ASSERT_TRUE(ReleaseSemaphore(semaphore, 1, &previous));
  // A previous count of 1 shows the count was untouched; it is now 2.
  EXPECT_EQ(previous, 1);

  ASSERT_TRUE(SetEvent(event));
  // For wait-all, WAIT_OBJECT_0 is the success result, not an index.
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  // Both were taken: the auto-reset event is reset, the count went from 2 to 1.
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  ASSERT_TRUE(ReleaseSemaphore(semaphore, 1, &previous));
  EXPECT_EQ(previous, 1);
}

TEST(Waits, RejectsBadArguments) {
  Handle event(CreateEventW(nullptr, TRUE, TRUE, nullptr));
  HANDLE twice[] = {event, event};
  // The same handle twice in one wait is refused.
  EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A handle count of zero also fails.
  EXPECT_EQ(WaitForMultipleObjects(0, twice, FALSE, 0), WAIT_FAILED);
  // An integer not returned by any creation call is not accepted as a handle.
  EXPECT_EQ(WaitForSingleObject(reinterpret_cast<HANDLE>(0x7fff0), 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Semaphores, CountDownAndRefuseToPassTheMaximum) {
  Handle semaphore(CreateSemaphoreW(nullptr, 2, 3, nullptr));
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  // With an initial count of 2, two takes succeed and the third finds 0.
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), static_cast<DWORD>(WAIT_TIMEOUT));

  LONG previous = -1;
  // Adding 4 to 0 would pass the maximum of 3; the call fails and leaves previous unwritten.
  EXPECT_FALSE(ReleaseSemaphore(semaphore, 4, &previous));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
  EXPECT_EQ(previous, -1);
  // Adding 3 reaches exactly the maximum; the reported previous count is 0.
  ASSERT_TRUE(ReleaseSemaphore(semaphore, 3, &previous));
  EXPECT_EQ(previous, 0);
  // At 3, any further release passes the maximum.
  EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, nullptr));

  // An initial count above the maximum is refused at creation.
  EXPECT_EQ(CreateSemaphoreW(nullptr, 4, 3, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

struct MutexProbe {
  HANDLE mutex;
  DWORD waitResult = 0;
  // Starts TRUE so a FALSE shows ReleaseMutex ran and failed.
  BOOL released = TRUE;
  DWORD releaseError = 0;
};

DWORD WINAPI TakeMutexAndExit(LPVOID parameter) {
  auto* probe = static_cast<MutexProbe*>(parameter);
  // Returns the wait result as the exit code and ends while still owning the mutex.
  return WaitForSingleObject(probe->mutex, INFINITE);
}

DWORD WINAPI TryReleaseForeignMutex(LPVOID parameter) {
  auto* probe = static_cast<MutexProbe*>(parameter);
  probe->waitResult = WaitForSingleObject(probe->mutex, 0);
  probe->released = ReleaseMutex(probe->mutex);
  // Read right after the failed release, before anything else can overwrite the last error.
  probe->releaseError = GetLastError();
  return 0;
}

TEST(Mutexes, OwnerMayTakeAgainAndMustReleaseAsOften) {
  // Created owned by this thread, recursion 1.
  Handle mutex(CreateMutexW(nullptr, TRUE, nullptr));
  EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_OBJECT_0));  // recursion 2

  MutexProbe probe{mutex};
  Handle other(CreateThread(nullptr, 0, TryReleaseForeignMutex, &probe, 0, nullptr));
  // The probe is read only after the other thread has ended.
  ASSERT_EQ(WaitForSingleObject(other, kSoon), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(probe.waitResult, static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_FALSE(probe.released);
  EXPECT_EQ(probe.releaseError, static_cast<DWORD>(ERROR_NOT_OWNER));

  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_TRUE(ReleaseMutex(mutex));
  // Two releases balance the two acquisitions; a third finds this thread no longer the owner.
  EXPECT_FALSE(ReleaseMutex(mutex));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
}

TEST(Mutexes, ThreadEndingWhileOwningAbandonsTheMutex) {
  MutexProbe probe{CreateMutexW(nullptr, FALSE, nullptr)};
  Handle owner(CreateThread(nullptr, 0, TakeMutexAndExit, &probe, 0, nullptr));
  ASSERT_EQ(WaitForSingleObject(owner, kSoon), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD ownerResult = 0;
  ASSERT_TRUE(GetExitCodeThread(owner, &ownerResult));
  EXPECT_EQ(ownerResult, static_cast<DWORD>(WAIT_OBJECT_0));

  Handle other(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  HANDLE both[] = {other, probe.mutex};
  // Index 0 is an unset event, so the result names the mutex at index 1 as abandoned, and the
  // waiter now owns it.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, kSoon), static_cast<DWORD>(WAIT_ABANDONED_0 + 1));
  // The abandonment is reported once; the new owner holds it normally.
  EXPECT_TRUE(ReleaseMutex(probe.mutex));
  EXPECT_EQ(WaitForSingleObject(probe.mutex, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_TRUE(ReleaseMutex(probe.mutex));
  // MutexProbe does not close the mutex itself.
  CloseHandle(probe.mutex);
}

// The pointer-sized parameter carries an integer, truncated to DWORD for the exit code.
DWORD WINAPI ReturnParameter(LPVOID parameter) { return static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(parameter)); }

TEST(Threads, ExitCodeThroughAWaitAndSuspendedStart) {
  DWORD id = 0;
  Handle thread(CreateThread(nullptr, 0, ReturnParameter, reinterpret_cast<LPVOID>(42), CREATE_SUSPENDED, &id));
  ASSERT_NE(thread.value, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());

  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  // A thread that has not run yet already reports STILL_ACTIVE as its exit code.
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_EQ(WaitForSingleObject(thread, 30), static_cast<DWORD>(WAIT_TIMEOUT));  // still suspended

  // ResumeThread returns the previous suspend count: 1 from CREATE_SUSPENDED, and 0 once that
  // count is gone.
  EXPECT_EQ(ResumeThread(thread), 1u);
  ASSERT_EQ(WaitForSingleObject(thread, kSoon), static_cast<DWORD>(WAIT_OBJECT_0));
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(ResumeThread(thread), 0u);
}

TEST(Handles, ClosedHandleIsRefused) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(CloseHandle(event));
  // A second close of the same handle fails.
  EXPECT_FALSE(CloseHandle(event));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(SetEvent(event));
  // INVALID_HANDLE_VALUE cannot be closed either.
  EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
}

struct Counter {
  CRITICAL_SECTION lock;
  long value = 0;
};

DWORD WINAPI AddUnderCriticalSection(LPVOID parameter) {
  auto* counter = static_cast<Counter*>(parameter);
  for (int i = 0; i < 10000; ++i) {
    EnterCriticalSection(&counter->lock);
    // Nested entry by the owner must succeed; otherwise this thread would block on itself.
    EnterCriticalSection(&counter->lock);  // recursive entry is allowed
    counter->value++;
    LeaveCriticalSection(&counter->lock);
    LeaveCriticalSection(&counter->lock);
  }
  return 0;
}

TEST(CriticalSections, SerialiseAndNest) {
  Counter counter;
  InitializeCriticalSection(&counter.lock);
  HANDLE threads[3];
  for (auto& thread : threads) thread = CreateThread(nullptr, 0, AddUnderCriticalSection, &counter, 0, nullptr);
  // 3 threads × 10000 increments; a lost update would leave the total below 30000.
  ASSERT_EQ(WaitForMultipleObjects(3, threads, TRUE, 60000), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(counter.value, 30000);
  // Succeeds only if no thread left the section held.
  EXPECT_TRUE(TryEnterCriticalSection(&counter.lock));
  LeaveCriticalSection(&counter.lock);
  // Deleted before the handles are closed; all threads have already ended at this point.
  DeleteCriticalSection(&counter.lock);
  for (auto thread : threads) CloseHandle(thread);
}

TEST(LastError, IsKeptPerThread) {
  Handle thread(CreateThread(
      nullptr, 0,
      [](LPVOID) -> DWORD {
        SetLastError(5);
        return GetLastError();
      },
      nullptr, 0, nullptr));
  // Set after the thread is created, so the child's 5 and this 1234 may be written in either
  // order; each thread still reads back its own value.
  SetLastError(1234);
  ASSERT_EQ(WaitForSingleObject(thread, kSoon), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(code, 5u);
  EXPECT_EQ(GetLastError(), 1234u);
}

}  // namespace
