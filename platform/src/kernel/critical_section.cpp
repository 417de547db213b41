// Critical sections keep the SDK's 40-byte layout; the lock itself lives behind DebugInfo.
#include <mutex>
#include <new>

#include "kernel/current_thread.h"
#include "win32/sync.h"

namespace {

// DebugInfo holds the recursive mutex made at initialisation, so no other call works on a section
// before that.
std::recursive_mutex* LockOf(LPCRITICAL_SECTION section) { return static_cast<std::recursive_mutex*>(section->DebugInfo); }

void NoteOwner(LPCRITICAL_SECTION section) {
  // Only the outermost entry records the owner; nested entries only count up. The count is changed
  // only while the lock is held.
  if (++section->RecursionCount == 1) {
    section->OwningThread = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(kelo::platform::CurrentThreadId()));
  }
}

}  // namespace

extern "C" {

KELO_IMPORT BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount) {
  *lpCriticalSection = CRITICAL_SECTION{};
  // On allocation failure DebugInfo stays null and the call returns FALSE.
  lpCriticalSection->DebugInfo = new (std::nothrow) std::recursive_mutex;
  lpCriticalSection->SpinCount = dwSpinCount;
  return lpCriticalSection->DebugInfo != nullptr;
}

KELO_IMPORT void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  InitializeCriticalSectionAndSpinCount(lpCriticalSection, 0);
}

KELO_IMPORT void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  LockOf(lpCriticalSection)->lock();
  NoteOwner(lpCriticalSection);
}

KELO_IMPORT BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  if (!LockOf(lpCriticalSection)->try_lock()) return FALSE;
  NoteOwner(lpCriticalSection);
  return TRUE;
}

KELO_IMPORT void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  // The owner is cleared while still holding the lock, so the next thread never sees a stale
  // owner.
  if (--lpCriticalSection->RecursionCount == 0) lpCriticalSection->OwningThread = nullptr;
  LockOf(lpCriticalSection)->unlock();
}

KELO_IMPORT void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  // The zeroed section needs initialising again before any further use.
  delete LockOf(lpCriticalSection);
  *lpCriticalSection = CRITICAL_SECTION{};
}

}  // extern "C"
