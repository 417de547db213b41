#include <stdlib.h>

#include "win32.h"

KELO_IMPORT HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes) {
  if ((uFlags & ~static_cast<UINT>(LPTR)) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return NULL;
  }
  // A block of 0 bytes is still a block the caller frees.
  const size_t size = uBytes != 0 ? uBytes : 1;
  void* block = (uFlags & LMEM_ZEROINIT) ? calloc(1, size) : malloc(size);
  if (block == NULL) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return block;
}

KELO_IMPORT HLOCAL WINAPI LocalFree(HLOCAL hMem) {
  free(hMem);
  return NULL;
}
