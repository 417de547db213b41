// The part of a target surface a drawing call may touch: its bounds, cut by the call's clip.
#pragma once

#include "win32/ddi.h"

namespace kelo::platform {

// False with the last error for a clip the engine cannot follow (a complex region).
bool ClipAreaResolve(const CLIPOBJ* pco, const RECTL& surfaceBounds, RECTL* area);

RECTL RectIntersect(const RECTL& a, const RECTL& b);
inline bool RectEmpty(const RECTL& r) { return r.left >= r.right || r.top >= r.bottom; }

}  // namespace kelo::platform
