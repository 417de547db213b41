// The colour of a drawing call's brush: the engine paints only solid brushes.
#pragma once

#include "win32/ddi.h"

namespace kelo::platform {

// The brush's colour index; false with ERROR_INVALID_PARAMETER for no brush and
// ERROR_NOT_SUPPORTED for a pattern brush.
bool BrushSolidColour(const BRUSHOBJ* pbo, ULONG* colour);

}  // namespace kelo::platform
