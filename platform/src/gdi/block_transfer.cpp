/*
 * Checks a call's rectangle edges against the drawing range and sends a block transfer down one of
 * three driver routes. An unscaled, unmirrored transfer goes to a copy or to a raster-operation
 * blit. A scaled or mirrored copy goes to a stretch. A scaled or mirrored transfer with any other
 * operation is first stretched by the engine into a temporary bitmap, which is then combined with
 * the page.
 */
#include "gdi/block_transfer.h"

#include <algorithm>
#include <cstdlib>

#include "engine/clip_area.h"
#include "engine/coordinate_limit.h"
#include "gdi/draw_route.h"

namespace kelo::platform {
namespace {

// Swaps reversed edges so that left <= right and top <= bottom. For example, {10,0,0,5} becomes
// {0,0,10,5}.
RECTL Ordered(const RECTL& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

// Scales the picture into a bitmap of the device's format covering the visible part of the
// target rectangle, then combines that with the page by the raster operation.
BOOL StretchThenCombine(const DeviceContext& dc, DrawTarget& target, SURFOBJ* source, XLATEOBJ* xlate, RECTL dest, RECTL sourceRect,
                        BRUSHOBJ* brush, ROP4 rop4) {
  const SURFOBJ& page = target.surface->obj;
  // The temporary bitmap covers only the part of the target on the page. For a 100x100 page and a
  // dest of {-20,0,50,10}, visible is {0,0,50,10}, so the bitmap is 50x10.
  RECTL visible = RectIntersect(Ordered(dest), {0, 0, page.sizlBitmap.cx, page.sizlBitmap.cy});
  if (RectEmpty(visible)) return TRUE;
  auto scaled = SurfaceCreate({visible.right - visible.left, visible.bottom - visible.top}, 0, page.iBitmapFormat,
                              BMF_TOPDOWN | BMF_NOZEROINIT, nullptr);
  if (!scaled) return FALSE;
  // The dest is moved into the bitmap's coordinates with its edges kept in their given order, so a
  // reversed dest still mirrors. In the example above, shifted is {-20,0,30,10}.
  RECTL shifted = {dest.left - visible.left, dest.top - visible.top, dest.right - visible.left, dest.bottom - visible.top};
  POINTL origin = {0, 0};
  const BOOL done = EngStretchBlt(&scaled->obj, source, nullptr, nullptr, xlate, nullptr, nullptr, &shifted, &sourceRect, nullptr,
                                  static_cast<ULONG>(dc.stretchMode)) &&
                    RouteBitBlt(dc, target, &scaled->obj, nullptr, &visible, &origin, brush, rop4);
  // The temporary bitmap is freed whether or not the stretch and blit succeeded.
  EngineHandleRemoveAs<Surface>(scaled->obj.hsurf);
  return done;
}

}  // namespace

bool BlockRectFromEdges(int64_t left, int64_t top, int64_t right, int64_t bottom, RECTL* rect) {
  for (int64_t value : {left, top, right, bottom}) {
    // Each edge must lie within plus or minus kCoordinateLimit before it is narrowed to LONG, so
    // the cast cannot wrap.
    if (value < -kCoordinateLimit || value > kCoordinateLimit) return false;
  }
  *rect = {static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right), static_cast<LONG>(bottom)};
  return true;
}

BOOL BlockTransfer(const DeviceContext& dc, SURFOBJ* source, XLATEOBJ* xlate, RECTL dest, RECTL sourceRect, BRUSHOBJ* brush, BYTE rop3) {
  // The same three-operand code goes in both bytes of the ROP4, so foreground and background
  // pixels get the same operation.
  const ROP4 rop4 = static_cast<ROP4>(rop3) | (static_cast<ROP4>(rop3) << 8);
  RECTL ordered = Ordered(dest);
  DrawTarget target;
  if (!DrawTargetGet(dc, ordered, &target)) return FALSE;
  const int64_t destWidth = static_cast<int64_t>(dest.right) - dest.left;
  const int64_t destHeight = static_cast<int64_t>(dest.bottom) - dest.top;
  const int64_t sourceWidth = static_cast<int64_t>(sourceRect.right) - sourceRect.left;
  const int64_t sourceHeight = static_cast<int64_t>(sourceRect.bottom) - sourceRect.top;
  // The transfer mirrors when exactly one of the two rectangles is reversed on an axis. A dest
  // width of -10 against a source width of 10 mirrors, but does not scale.
  const bool mirrored = (destWidth < 0) != (sourceWidth < 0) || (destHeight < 0) != (sourceHeight < 0);
  const bool scaled = std::abs(destWidth) != std::abs(sourceWidth) || std::abs(destHeight) != std::abs(sourceHeight);
  if (!mirrored && !scaled) {
    const RECTL from = Ordered(sourceRect);
    POINTL origin = {from.left, from.top};
    // 0xCC is SRCCOPY, a plain copy, so it goes to the copy route. Every other operation goes
    // through the raster-operation blit.
    return rop3 == 0xCC ? RouteCopyBits(dc, target, source, xlate, &ordered, &origin)
                        : RouteBitBlt(dc, target, source, xlate, &ordered, &origin, brush, rop4);
  }
  if (rop3 == 0xCC) return RouteStretchBlt(dc, target, source, xlate, &dest, &sourceRect, static_cast<ULONG>(dc.stretchMode));
  return StretchThenCombine(dc, target, source, xlate, dest, sourceRect, brush, rop4);
}

}  // namespace kelo::platform
