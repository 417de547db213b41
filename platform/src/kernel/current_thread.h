// What the stand-in knows of the calling thread: its Win32 id and the mutexes it owns,
// which are abandoned when the thread ends without releasing them.
#pragma once

#include <cstdint>
#include <memory>

namespace kelo::platform {

class MutexObject;

uint32_t CurrentThreadId();
// Gives the calling thread an id chosen in advance (CreateThread reports it before the
// thread runs).
void CurrentThreadAdoptId(uint32_t threadId);
uint32_t ThreadIdAllocate();

// Called with the sync lock held when the thread first takes or finally releases a mutex.
void CurrentThreadTrackMutexLocked(const std::shared_ptr<MutexObject>& mutex);
void CurrentThreadUntrackMutexLocked(const MutexObject* mutex);

}  // namespace kelo::platform
