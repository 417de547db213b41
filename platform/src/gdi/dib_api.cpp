// StretchDIBits: a program's picture drawn into a rectangle of the page. An unscaled copy goes
// to the driver's DrvCopyBits (DrvBitBlt for other raster operations), a scaled one to
// DrvStretchBlt; a scaled picture with another raster operation is scaled by the engine
// first and then combined through DrvBitBlt. The picture's colours are translated into the
// device's on the way.
#include <algorithm>
#include <cstdlib>

#include "engine/clip_area.h"
#include "engine/color_xlate.h"
#include "engine/coordinate_limit.h"
#include "engine/raster_op.h"
#include "gdi/dib_source.h"
#include "gdi/draw_route.h"
#include "win32/errors.h"

using namespace kelo::platform;

namespace {

int DibFail(DWORD error) {
  SetLastError(error);
  return 0;
}

bool RectFromEdges(int64_t left, int64_t top, int64_t right, int64_t bottom, RECTL* rect) {
  for (int64_t value : {left, top, right, bottom}) {
    if (value < -kCoordinateLimit || value > kCoordinateLimit) return false;
  }
  *rect = {static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right), static_cast<LONG>(bottom)};
  return true;
}

RECTL Ordered(const RECTL& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

// Scales the picture into a bitmap of the device's format covering the visible part of the
// target rectangle, then combines that with the page by the raster operation.
BOOL StretchThenCombine(const DeviceContext& dc, DrawTarget& target, const DibSource& source, XLATEOBJ* xlate, RECTL dest, RECTL sourceRect,
                        BRUSHOBJ* brush, ROP4 rop4) {
  const SURFOBJ& page = target.surface->obj;
  RECTL visible = RectIntersect(Ordered(dest), {0, 0, page.sizlBitmap.cx, page.sizlBitmap.cy});
  if (RectEmpty(visible)) return TRUE;
  auto scaled = SurfaceCreate({visible.right - visible.left, visible.bottom - visible.top}, 0, page.iBitmapFormat,
                              BMF_TOPDOWN | BMF_NOZEROINIT, nullptr);
  if (!scaled) return FALSE;
  RECTL shifted = {dest.left - visible.left, dest.top - visible.top, dest.right - visible.left, dest.bottom - visible.top};
  POINTL origin = {0, 0};
  const BOOL done = EngStretchBlt(&scaled->obj, source.Object(), nullptr, nullptr, xlate, nullptr, nullptr, &shifted, &sourceRect, nullptr,
                                  static_cast<ULONG>(dc.stretchMode)) &&
                    RouteBitBlt(dc, target, &scaled->obj, nullptr, &visible, &origin, brush, rop4);
  EngineHandleRemoveAs<Surface>(scaled->obj.hsurf);
  return done;
}

}  // namespace

extern "C" {

// Returns the number of source rows, 0 on failure. A bottom-up picture counts ySrc from its
// bottom row, a top-down one from its top row. An operation that uses the brush draws
// nothing with the null brush.
KELO_IMPORT int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc, int SrcWidth,
                                     int SrcHeight, const VOID* lpBits, const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop) {
  return DeviceContextRun(hdc, 0, [&](DeviceContext& dc) -> int {
    if (iUsage != DIB_RGB_COLORS && iUsage != DIB_PAL_COLORS) return DibFail(ERROR_INVALID_PARAMETER);
    if (DestWidth == 0 || DestHeight == 0 || SrcWidth == 0 || SrcHeight == 0) return DibFail(ERROR_INVALID_PARAMETER);
    DibSource source;
    if (!source.Open(lpbmi, lpBits)) return 0;
    const int64_t sourceTop = source.BottomUp() ? static_cast<int64_t>(source.Height()) - ySrc - SrcHeight : ySrc;
    RECTL dest, sourceRect;
    if (!RectFromEdges(xDest, yDest, static_cast<int64_t>(xDest) + DestWidth, static_cast<int64_t>(yDest) + DestHeight, &dest) ||
        !RectFromEdges(xSrc, sourceTop, static_cast<int64_t>(xSrc) + SrcWidth, sourceTop + SrcHeight, &sourceRect)) {
      return DibFail(ERROR_INVALID_PARAMETER);
    }
    const BYTE rop3 = static_cast<BYTE>((rop >> 16) & 0xFF);
    const ROP4 rop4 = static_cast<ROP4>(rop3) | (static_cast<ROP4>(rop3) << 8);
    const int rows = std::abs(SrcHeight);
    BRUSHOBJ brush{};
    if (Rop3UsesPattern(rop3)) {
      COLORREF color;
      if (!DeviceContextBrushColor(dc, &color)) return rows;
      brush = BrushFromColor(dc, color);
    }

    EngineXlate xlate(source.Colors(), dc.deviceColors);
    RECTL ordered = Ordered(dest);
    DrawTarget target;
    if (!DrawTargetGet(dc, ordered, &target)) return 0;
    const bool mirrored = (DestWidth < 0) != (SrcWidth < 0) || (DestHeight < 0) != (SrcHeight < 0);
    const bool scaled = std::abs(static_cast<int64_t>(DestWidth)) != std::abs(static_cast<int64_t>(SrcWidth)) ||
                        std::abs(static_cast<int64_t>(DestHeight)) != std::abs(static_cast<int64_t>(SrcHeight));
    BOOL done;
    if (!mirrored && !scaled) {
      const RECTL from = Ordered(sourceRect);
      POINTL origin = {from.left, from.top};
      done = rop3 == 0xCC ? RouteCopyBits(dc, target, source.Object(), xlate.Object(), &ordered, &origin)
                          : RouteBitBlt(dc, target, source.Object(), xlate.Object(), &ordered, &origin, &brush, rop4);
    } else if (rop3 == 0xCC) {
      done = RouteStretchBlt(dc, target, source.Object(), xlate.Object(), &dest, &sourceRect, static_cast<ULONG>(dc.stretchMode));
    } else {
      done = StretchThenCombine(dc, target, source, xlate.Object(), dest, sourceRect, &brush, rop4);
    }
    return done ? rows : 0;
  });
}

}  // extern "C"
