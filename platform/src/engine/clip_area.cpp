/*
 * Works out the rectangle a drawing call may touch: the surface bounds for no clip or a trivial
 * one, cut by the clip's bounds for a single rectangle, and refused for anything else.
 */
#include "engine/clip_area.h"

#include <algorithm>

#include "win32/errors.h"

namespace kelo::platform {

// Disjoint rectangles give an inverted result, e.g. (0,0,10,10) and (20,0,30,10) give left 20 and
// right 10, which RectEmpty treats as empty.
RECTL RectIntersect(const RECTL& a, const RECTL& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

bool ClipAreaResolve(const CLIPOBJ* pco, const RECTL& surfaceBounds, RECTL* area) {
  *area = surfaceBounds;
  if (!pco || pco->iDComplexity == DC_TRIVIAL) return true;
  if (pco->iDComplexity != DC_RECT) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
  }
  *area = RectIntersect(surfaceBounds, pco->rclBounds);
  return true;
}

}  // namespace kelo::platform
