// Bitmaps made from packed device-independent bitmaps (bitmap resources): 32-bit engine
// surfaces laid out as a bottom-up DIB section, so that the drawing calls take them like any
// other bitmap and GetObject describes them as a DIB section would be described.
#pragma once

#include <span>

#include "win32/gdi.h"

namespace kelo::platform {

// A new bitmap handle holding the picture; null with ERROR_INVALID_DATA for a damaged or
// unsupported picture. DeleteObject frees it.
HBITMAP DibBitmapCreate(std::span<const BYTE> packedDib);

}  // namespace kelo::platform
