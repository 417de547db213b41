// The pixel loops of the raster operations, over an area already clipped to the target.
#pragma once

#include "engine/colour_xlate.h"
#include "engine/pixel_view.h"
#include "engine/raster_op.h"

namespace kelo::platform {

// The operation with a solid pattern colour and no source.
void RasterFill(const PixelView& target, const RECTL& area, BYTE rop3, ULONG pattern);

// The operation with a source: target pixel (x, y) takes source pixel (x + dx, y + dy),
// translated. The source must not overlap the area (copy it first when it may).
void RasterCopy(const PixelView& target, const RECTL& area, BYTE rop3, ULONG pattern, const PixelView& source, LONG dx, LONG dy,
                const XlateRule& xlate);

}  // namespace kelo::platform
