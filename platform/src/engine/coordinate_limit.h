// The engine's device space: coordinates beyond ±2^27 are refused, so that every product
// the drawing code forms fits 64 bits and no loop runs over a made-up range.
#pragma once

#include "win32/geometry.h"

namespace kelo::platform {

inline constexpr LONG kCoordinateLimit = 1 << 27;

inline bool CoordinateInRange(LONG value) { return value >= -kCoordinateLimit && value <= kCoordinateLimit; }
inline bool RectInRange(const RECTL& r) {
  return CoordinateInRange(r.left) && CoordinateInRange(r.top) && CoordinateInRange(r.right) && CoordinateInRange(r.bottom);
}

}  // namespace kelo::platform
