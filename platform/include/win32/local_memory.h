// The process's local-memory allocator: blocks that one module allocates and another releases.
#pragma once

#include "win32/base.h"

typedef HANDLE HLOCAL;

#define LMEM_FIXED 0x0000
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

// A fixed block of `uBytes` (zero-filled with LMEM_ZEROINIT); NULL with ERROR_NOT_ENOUGH_MEMORY
// when there is none, or ERROR_INVALID_PARAMETER for flags other than these two.
KELO_IMPORT HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes);
// Releases a block of LocalAlloc; NULL when it did (a NULL block included).
KELO_IMPORT HLOCAL WINAPI LocalFree(HLOCAL hMem);
