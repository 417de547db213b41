// A source rectangle drawn into a target rectangle of a context's surface by a raster
// operation, as StretchDIBits, BitBlt and StretchBlt do. An unscaled copy goes to the driver's
// DrvCopyBits (DrvBitBlt for other raster operations), a scaled one to DrvStretchBlt; a scaled
// picture with another raster operation is scaled by the engine first and then combined
// through DrvBitBlt. A rectangle given right to left or bottom to top mirrors the picture.
#pragma once

#include <cstdint>

#include "gdi/device_context.h"

namespace kelo::platform {

// A rectangle from a call's coordinates; false when an edge lies beyond the drawing range.
bool BlockRectFromEdges(int64_t left, int64_t top, int64_t right, int64_t bottom, RECTL* rect);

// `dest` and `sourceRect` are edges as given (possibly reversed); `brush` is used by the
// raster operations that take the pattern.
BOOL BlockTransfer(const DeviceContext& dc, SURFOBJ* source, XLATEOBJ* xlate, RECTL dest, RECTL sourceRect, BRUSHOBJ* brush, BYTE rop3);

}  // namespace kelo::platform
