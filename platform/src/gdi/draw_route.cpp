#include "gdi/draw_route.h"

namespace kelo::platform {
namespace {

bool Hooked(const DrawTarget& target, FLONG hook) { return target.surface->hooks & hook; }

}  // namespace

bool DrawTargetGet(const DeviceContext& dc, const RECTL& extent, DrawTarget* target) {
  target->surface = DeviceContextSurface(dc);
  if (!target->surface) return false;
  const SIZEL size = target->surface->obj.sizlBitmap;
  const bool inside = extent.left >= 0 && extent.top >= 0 && extent.right <= size.cx && extent.bottom <= size.cy;
  target->clip = {};
  target->clip.rclBounds = {0, 0, size.cx, size.cy};
  target->clip.iDComplexity = inside ? DC_TRIVIAL : DC_RECT;
  target->clip.iFComplexity = FC_RECT;
  target->clip.iMode = TC_RECTANGLES;
  return true;
}

BRUSHOBJ BrushFromColor(const DeviceContext& dc, COLORREF color) {
  BRUSHOBJ brush{};
  brush.iSolidColor = DeviceContextColor(dc, color);
  return brush;
}

BOOL RouteBitBlt(const DeviceContext& dc, DrawTarget& target, SURFOBJ* source, XLATEOBJ* xlate, RECTL* rect, POINTL* sourcePoint,
                 BRUSHOBJ* brush, ROP4 rop4) {
  POINTL brushOrigin{0, 0};
  auto call = dc.driver->Function<PFN_DrvBitBlt>(INDEX_DrvBitBlt);
  if (!call || !Hooked(target, HOOK_BITBLT)) call = EngBitBlt;
  return call(target.Object(), source, nullptr, &target.clip, xlate, rect, sourcePoint, nullptr, brush, &brushOrigin, rop4);
}

BOOL RouteCopyBits(const DeviceContext& dc, DrawTarget& target, SURFOBJ* source, XLATEOBJ* xlate, RECTL* rect, POINTL* sourcePoint) {
  auto call = dc.driver->Function<PFN_DrvCopyBits>(INDEX_DrvCopyBits);
  if (!call || !Hooked(target, HOOK_COPYBITS)) call = EngCopyBits;
  return call(target.Object(), source, &target.clip, xlate, rect, sourcePoint);
}

BOOL RouteStretchBlt(const DeviceContext& dc, DrawTarget& target, SURFOBJ* source, XLATEOBJ* xlate, RECTL* rect, RECTL* sourceRect,
                     ULONG mode) {
  POINTL halftoneOrigin{0, 0};
  auto call = dc.driver->Function<PFN_DrvStretchBlt>(INDEX_DrvStretchBlt);
  if (!call || !Hooked(target, HOOK_STRETCHBLT)) call = EngStretchBlt;
  return call(target.Object(), source, nullptr, &target.clip, xlate, nullptr, &halftoneOrigin, rect, sourceRect, nullptr, mode);
}

BOOL RouteLineTo(const DeviceContext& dc, DrawTarget& target, BRUSHOBJ* pen, POINTL from, POINTL to, RECTL* bounds, MIX mix) {
  auto call = dc.driver->Function<PFN_DrvLineTo>(INDEX_DrvLineTo);
  if (!call || !Hooked(target, HOOK_LINETO)) call = EngLineTo;
  return call(target.Object(), &target.clip, pen, from.x, from.y, to.x, to.y, bounds, mix);
}

BOOL RouteTextOut(const DeviceContext& dc, DrawTarget& target, STROBJ* text, FONTOBJ* font, RECTL* opaqueRect, BRUSHOBJ* foreground,
                  BRUSHOBJ* opaque, MIX mix) {
  POINTL brushOrigin{0, 0};
  auto call = dc.driver->Function<PFN_DrvTextOut>(INDEX_DrvTextOut);
  if (!call || !Hooked(target, HOOK_TEXTOUT)) call = EngTextOut;
  return call(target.Object(), text, font, &target.clip, nullptr, opaqueRect, foreground, opaque, &brushOrigin, mix);
}

}  // namespace kelo::platform
