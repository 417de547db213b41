// The exported block transfers: EngBitBlt, EngCopyBits and EngEraseSurface.
#include <algorithm>
#include <limits>

#include "engine/brush_colour.h"
#include "engine/clip_area.h"
#include "engine/raster_paint.h"
#include "engine/surface.h"
#include "win32/errors.h"

using namespace kelo::platform;

namespace {

BOOL BlitFail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Holds a 64-bit sum inside LONG so RectMoved cannot wrap: a left of 2147483600 moved by 100
// becomes 2147483647, not a negative edge.
LONG ClampToLong(int64_t value) {
  return static_cast<LONG>(std::clamp<int64_t>(value, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

// The rectangle moved by (dx, dy), its edges held inside the range of LONG.
RECTL RectMoved(const RECTL& rect, int64_t dx, int64_t dy) {
  return {ClampToLong(rect.left + dx), ClampToLong(rect.top + dy), ClampToLong(rect.right + dx), ClampToLong(rect.bottom + dy)};
}

// Equal edges pass, so a zero-width rectangle is accepted and then draws nothing.
bool WellOrdered(const RECTL& rect) { return rect.left <= rect.right && rect.top <= rect.bottom; }

// Copies into the clipped part of targetRect, with pptlSrc being the source pixel under
// targetRect's top-left corner.
BOOL SourceBlit(Surface& target, const RECTL& clipped, const RECTL& targetRect, BYTE rop3, ULONG pattern, SURFOBJ* psoSrc, XLATEOBJ* pxlo,
                const POINTL* pptlSrc) {
  auto source = SurfaceFromObject(psoSrc);
  if (!source) return FALSE;
  if (!pptlSrc) return BlitFail(ERROR_INVALID_PARAMETER);
  XlateRule xlate;
  if (!XlateRuleFind(pxlo, &xlate)) return FALSE;
  // For a target rectangle starting at (10, 20) and a source point (0, 5), dx is -10 and dy is
  // -15, so target pixel (12, 22) reads source pixel (2, 7).
  const int64_t dx = static_cast<int64_t>(pptlSrc->x) - targetRect.left;
  const int64_t dy = static_cast<int64_t>(pptlSrc->y) - targetRect.top;
  const PixelView sourcePixels = source->Pixels();
  // Only target pixels whose source pixel exists are drawn.
  const RECTL area = RectIntersect(clipped, RectMoved(sourcePixels.Bounds(), -dx, -dy));
  if (RectEmpty(area)) return TRUE;
  const PixelView targetPixels = target.Pixels();
  // With one surface as both source and target, the source block is first copied out so reads
  // never see pixels this call already wrote; the copy starts at its own origin, hence the offsets
  // -area.left and -area.top.
  if (source.get() == &target) {
    const PixelCopy copy = PixelCopyMake(sourcePixels, RectMoved(area, dx, dy));
    RasterCopy(targetPixels, area, rop3, pattern, copy.view, -area.left, -area.top, xlate);
  } else {
    RasterCopy(targetPixels, area, rop3, pattern, sourcePixels, static_cast<LONG>(dx), static_cast<LONG>(dy), xlate);
  }
  return TRUE;
}

}  // namespace

extern "C" {

// A raster operation whose two halves differ needs a mask, which the engine does not draw.
KELO_IMPORT BOOL APIENTRY EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ*, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
                                    POINTL* pptlSrc, POINTL*, BRUSHOBJ* pbo, POINTL*, ROP4 rop4) {
  auto target = SurfaceFromObject(psoTrg);
  if (!target) return FALSE;
  // The low byte is the raster operation where the mask is set and the high byte where it is
  // clear; 0xCCCC passes as rop3 0xCC, while 0xAACC is refused below.
  if (!prclTrg || !WellOrdered(*prclTrg) || rop4 > 0xFFFF) return BlitFail(ERROR_INVALID_PARAMETER);
  const BYTE rop3 = static_cast<BYTE>(rop4 & 0xFF);
  if ((rop4 >> 8) != rop3) return BlitFail(ERROR_NOT_SUPPORTED);
  ULONG pattern = 0;
  // The brush is read only when the operation uses the pattern, so a source copy works with no
  // brush.
  if (Rop3UsesPattern(rop3) && !BrushSolidColour(pbo, &pattern)) return FALSE;
  RECTL clipped;
  // The clip is resolved against the surface first and then cut to prclTrg; the result may be
  // empty, which both drawing paths check.
  if (!ClipAreaResolve(pco, target->Pixels().Bounds(), &clipped)) return FALSE;
  clipped = RectIntersect(clipped, *prclTrg);
  // The unclipped prclTrg goes along because its top-left anchors pptlSrc.
  if (Rop3UsesSource(rop3)) return SourceBlit(*target, clipped, *prclTrg, rop3, pattern, psoSrc, pxlo, pptlSrc);
  if (!RectEmpty(clipped)) RasterFill(target->Pixels(), clipped, rop3, pattern);
  return TRUE;
}

KELO_IMPORT BOOL APIENTRY EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest, POINTL* pptlSrc) {
  // 0xCCCC is SRCCOPY in both halves, so this is a plain source copy with no mask, brush or
  // pattern point.
  return EngBitBlt(psoDest, psoSrc, nullptr, pco, pxlo, prclDest, pptlSrc, nullptr, nullptr, nullptr, 0xCCCC);
}

KELO_IMPORT BOOL APIENTRY EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor) {
  auto surface = SurfaceFromObject(pso);
  if (!surface) return FALSE;
  if (!prcl || !WellOrdered(*prcl)) return BlitFail(ERROR_INVALID_PARAMETER);
  const PixelView pixels = surface->Pixels();
  const RECTL area = RectIntersect(pixels.Bounds(), *prcl);
  // 0xF0 writes the pattern (PATCOPY), so iColor goes unchanged onto every pixel of the area, with
  // no clip and no translation.
  if (!RectEmpty(area)) RasterFill(pixels, area, 0xF0, iColor);
  return TRUE;
}

}  // extern "C"
