/*
 * Builds the target for one drawing call and sends each drawing primitive either to the driver's
 * hooked Drv function or to the matching Eng function. DrawTargetGet fetches the context's surface
 * and a clip over its whole extent. Each Route function then passes that clip, with zero brush or
 * halftone origins and null masks, to whichever call DriverCall chose.
 */
#include "gdi/draw_route.h"

namespace kelo::platform {
namespace {

// The hook flags belong to the surface, so a driver gets only the calls it hooked for that
// surface.
bool Hooked(const DrawTarget& target, FLONG hook) { return target.surface->hooks & hook; }

// The driver's call when it hooked it; a memory or window context has no driver.
template <typename F>
F DriverCall(const DeviceContext& dc, const DrawTarget& target, ULONG index, FLONG hook) {
  if (!dc.driver || !Hooked(target, hook)) return nullptr;
  return dc.driver->Function<F>(index);
}

}  // namespace

bool DrawTargetGet(const DeviceContext& dc, const RECTL& extent, DrawTarget* target) {
  target->surface = DeviceContextSurface(dc);
  if (!target->surface) return false;
  const SIZEL size = target->surface->obj.sizlBitmap;
  // On a 100 by 50 surface, an extent of {-5, 0, 10, 10} is not inside, so the clip becomes
  // DC_RECT and the callee clips to rclBounds. An extent within the surface lets it skip clipping.
  const bool inside = extent.left >= 0 && extent.top >= 0 && extent.right <= size.cx && extent.bottom <= size.cy;
  // Reset so that nothing from an earlier use of the target carries over.
  target->clip = {};
  target->clip.rclBounds = {0, 0, size.cx, size.cy};
  target->clip.iDComplexity = inside ? DC_TRIVIAL : DC_RECT;
  target->clip.iFComplexity = FC_RECT;
  target->clip.iMode = TC_RECTANGLES;
  return true;
}

BRUSHOBJ BrushFromColour(const DeviceContext& dc, COLORREF colour) {
  BRUSHOBJ brush{};
  // Only the solid colour is set; the rest of the brush stays zero.
  brush.iSolidColor = DeviceContextColour(dc, colour);
  return brush;
}

BOOL RouteBitBlt(const DeviceContext& dc, DrawTarget& target, SURFOBJ* source, XLATEOBJ* xlate, RECTL* rect, POINTL* sourcePoint,
                 BRUSHOBJ* brush, ROP4 rop4) {
  POINTL brushOrigin{0, 0};
  auto call = DriverCall<PFN_DrvBitBlt>(dc, target, INDEX_DrvBitBlt, HOOK_BITBLT);
  if (!call) call = EngBitBlt;
  return call(target.Object(), source, nullptr, &target.clip, xlate, rect, sourcePoint, nullptr, brush, &brushOrigin, rop4);
}

BOOL RouteCopyBits(const DeviceContext& dc, DrawTarget& target, SURFOBJ* source, XLATEOBJ* xlate, RECTL* rect, POINTL* sourcePoint) {
  auto call = DriverCall<PFN_DrvCopyBits>(dc, target, INDEX_DrvCopyBits, HOOK_COPYBITS);
  if (!call) call = EngCopyBits;
  return call(target.Object(), source, &target.clip, xlate, rect, sourcePoint);
}

BOOL RouteStretchBlt(const DeviceContext& dc, DrawTarget& target, SURFOBJ* source, XLATEOBJ* xlate, RECTL* rect, RECTL* sourceRect,
                     ULONG mode) {
  // The origin is a local, so its address is valid only for this call.
  POINTL halftoneOrigin{0, 0};
  auto call = DriverCall<PFN_DrvStretchBlt>(dc, target, INDEX_DrvStretchBlt, HOOK_STRETCHBLT);
  if (!call) call = EngStretchBlt;
  return call(target.Object(), source, nullptr, &target.clip, xlate, nullptr, &halftoneOrigin, rect, sourceRect, nullptr, mode);
}

BOOL RouteLineTo(const DeviceContext& dc, DrawTarget& target, BRUSHOBJ* pen, POINTL from, POINTL to, RECTL* bounds, MIX mix) {
  auto call = DriverCall<PFN_DrvLineTo>(dc, target, INDEX_DrvLineTo, HOOK_LINETO);
  if (!call) call = EngLineTo;
  return call(target.Object(), &target.clip, pen, from.x, from.y, to.x, to.y, bounds, mix);
}

BOOL RouteTextOut(const DeviceContext& dc, DrawTarget& target, STROBJ* text, FONTOBJ* font, RECTL* opaqueRect, BRUSHOBJ* foreground,
                  BRUSHOBJ* opaque, MIX mix) {
  POINTL brushOrigin{0, 0};
  auto call = DriverCall<PFN_DrvTextOut>(dc, target, INDEX_DrvTextOut, HOOK_TEXTOUT);
  if (!call) call = EngTextOut;
  return call(target.Object(), text, font, &target.clip, nullptr, opaqueRect, foreground, opaque, &brushOrigin, mix);
}

}  // namespace kelo::platform
