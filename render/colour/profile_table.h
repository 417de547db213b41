// The driver package's output profiles by label material and quality level.
#pragma once

#include "win32.h"

#define PROFILE_QUALITY_LEVELS 4

// The file name for `mediaType` (any material without a row of its own uses the first) and
// `quality` 1..4; NULL for a quality outside 1..4.
const char* ProfileTableFind(LONG mediaType, LONG quality);
