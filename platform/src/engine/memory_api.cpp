// The engine's memory and last-error services for drivers.
#include <cstdlib>

#include "win32/ddi.h"
#include "win32/errors.h"

extern "C" {

// A zero size is refused before allocating, since malloc(0) may give null or a unique pointer.
// FL_ZERO_MEMORY picks calloc so the block starts zeroed.
KELO_IMPORT PVOID APIENTRY EngAllocMem(ULONG Flags, ULONG MemSize, ULONG) {
  if (MemSize == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  void* block = (Flags & FL_ZERO_MEMORY) ? std::calloc(1, MemSize) : std::malloc(MemSize);
  if (!block) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return block;
}

// std::free ignores null, so freeing null is allowed.
KELO_IMPORT VOID APIENTRY EngFreeMem(PVOID Mem) { std::free(Mem); }

KELO_IMPORT VOID APIENTRY EngSetLastError(ULONG iError) { SetLastError(iError); }

KELO_IMPORT ULONG APIENTRY EngGetLastError(VOID) { return GetLastError(); }

}  // extern "C"
