// The process-wide clamping table of the colour adjustment: T(v) = v clamped to 0..255 for
// every v from -4096 to 4351, read without a single comparison.
#pragma once

#include "win32.h"

#define CLAMP_TABLE_SIZE 8448
#define CLAMP_TABLE_ZERO 4096

typedef struct _ClampTable {
  BYTE entries[CLAMP_TABLE_SIZE];  // 0 below CLAMP_TABLE_ZERO, then 0..255, then 255
} ClampTable;

static_assert(sizeof(ClampTable) == 8448);

// The one table of the process, built completely on the first call from any thread and kept
// until the process ends.
const ClampTable* ClampTableGet(void);

// T(v); `value` must lie in -4096..4351.
inline BYTE ClampTableAt(const ClampTable* table, int value) { return table->entries[CLAMP_TABLE_ZERO + value]; }
