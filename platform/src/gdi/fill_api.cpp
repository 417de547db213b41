// The exported fills: PatBlt and Rectangle, drawn as block transfers with a solid brush.
#include <algorithm>

#include "engine/clip_area.h"
#include "engine/coordinate_limit.h"
#include "engine/raster_op.h"
#include "gdi/draw_route.h"
#include "win32/errors.h"

using namespace kelo::platform;

namespace {

BOOL FillFail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// The rectangle between two corners in either order; false when it leaves the device space.
bool RectFromCorners(int64_t x1, int64_t y1, int64_t x2, int64_t y2, RECTL* rect) {
  for (int64_t value : {x1, y1, x2, y2}) {
    if (value < -kCoordinateLimit || value > kCoordinateLimit) return false;
  }
  *rect = {static_cast<LONG>(std::min(x1, x2)), static_cast<LONG>(std::min(y1, y2)), static_cast<LONG>(std::max(x1, x2)),
           static_cast<LONG>(std::max(y1, y2))};
  return true;
}

BOOL RectPaint(const DeviceContext& dc, DrawTarget& target, RECTL rect, COLORREF colour) {
  if (RectEmpty(rect)) return TRUE;
  BRUSHOBJ brush = BrushFromColour(dc, colour);
  return RouteBitBlt(dc, target, nullptr, nullptr, &rect, nullptr, &brush, 0xF0F0);
}

}  // namespace

extern "C" {

// The operation may use the brush and the destination, not a source. With the null brush
// an operation that uses the brush paints nothing.
KELO_IMPORT BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  return DeviceContextRun(hdc, FALSE, [&](DeviceContext& dc) -> BOOL {
    const BYTE rop3 = static_cast<BYTE>((rop >> 16) & 0xFF);
    RECTL rect;
    if (Rop3UsesSource(rop3) || !RectFromCorners(x, y, static_cast<int64_t>(x) + w, static_cast<int64_t>(y) + h, &rect)) {
      return FillFail(ERROR_INVALID_PARAMETER);
    }
    BRUSHOBJ brush{};
    if (Rop3UsesPattern(rop3)) {
      COLORREF colour;
      if (!DeviceContextBrushColour(dc, &colour)) return TRUE;
      brush = BrushFromColour(dc, colour);
    }
    if (RectEmpty(rect)) return TRUE;
    DrawTarget target;
    if (!DrawTargetGet(dc, rect, &target)) return FALSE;
    return RouteBitBlt(dc, target, nullptr, nullptr, &rect, nullptr, &brush, static_cast<ROP4>(rop3) | (static_cast<ROP4>(rop3) << 8));
  });
}

// The pixels from (left, top) to (right - 1, bottom - 1): the outermost ones in the pen's
// colour and the inside in the brush's. Without a pen the brush fills one pixel less to the
// right and below, as the system's engine does.
KELO_IMPORT BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  return DeviceContextRun(hdc, FALSE, [&](DeviceContext& dc) -> BOOL {
    RECTL outer;
    if (!RectFromCorners(left, top, right, bottom, &outer)) return FillFail(ERROR_INVALID_PARAMETER);
    if (RectEmpty(outer)) return TRUE;
    DrawTarget target;
    if (!DrawTargetGet(dc, outer, &target)) return FALSE;
    COLORREF pen, brush;
    const bool hasPen = DeviceContextPenColour(dc, &pen);
    BOOL done = TRUE;
    if (DeviceContextBrushColour(dc, &brush)) {
      const RECTL inside = hasPen ? RECTL{outer.left + 1, outer.top + 1, outer.right - 1, outer.bottom - 1}
                                  : RECTL{outer.left, outer.top, outer.right - 1, outer.bottom - 1};
      done = RectPaint(dc, target, inside, brush);
    }
    if (hasPen && done) {
      const LONG l = outer.left, t = outer.top, r = outer.right, b = outer.bottom;
      done = RectPaint(dc, target, {l, t, r, t + 1}, pen) && RectPaint(dc, target, {l, b - 1, r, b}, pen) &&
             RectPaint(dc, target, {l, t + 1, l + 1, b - 1}, pen) && RectPaint(dc, target, {r - 1, t + 1, r, b - 1}, pen);
    }
    return done;
  });
}

}  // extern "C"
