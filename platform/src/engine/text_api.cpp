// EngTextOut: text from the glyph pictures a STROBJ carries. The opaque rectangle is filled
// in the opaque brush's colour, then each glyph's set bits and every extra rectangle
// (underlines, strike-outs) in the foreground colour with the foreground mix. Glyphs given
// as paths, and strings without a GLYPHPOS array, are not drawn.
#include <algorithm>

#include "engine/brush_colour.h"
#include "engine/clip_area.h"
#include "engine/raster_paint.h"
#include "engine/surface.h"
#include "win32/errors.h"

using namespace kelo::platform;

namespace {

BOOL TextFail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

void GlyphDraw(const PixelView& pixels, const RECTL& area, const GLYPHPOS& position, BYTE rop3, ULONG colour) {
  if (!position.pgdf || !position.pgdf->pgb) return;
  const GLYPHBITS& glyph = *position.pgdf->pgb;
  if (glyph.sizlBitmap.cx <= 0 || glyph.sizlBitmap.cy <= 0) return;
  const int64_t left = static_cast<int64_t>(position.ptl.x) + glyph.ptlOrigin.x;
  const int64_t top = static_cast<int64_t>(position.ptl.y) + glyph.ptlOrigin.y;
  const int64_t rowBytes = (glyph.sizlBitmap.cx + 7) / 8;
  // Only the part of the picture inside the area is visited.
  const int64_t fromX = std::max<int64_t>(area.left - left, 0), toX = std::min<int64_t>(area.right - left, glyph.sizlBitmap.cx);
  const int64_t fromY = std::max<int64_t>(area.top - top, 0), toY = std::min<int64_t>(area.bottom - top, glyph.sizlBitmap.cy);
  const int bpp = pixels.bytesPerPixel;
  for (int64_t gy = fromY; gy < toY; ++gy) {
    const BYTE* bits = glyph.aj + gy * rowBytes;
    for (int64_t gx = fromX; gx < toX; ++gx) {
      if (!((bits[gx / 8] << (gx % 8)) & 0x80)) continue;
      BYTE* pixel = pixels.At(static_cast<LONG>(left + gx), static_cast<LONG>(top + gy));
      PixelWrite(pixel, bpp, Rop3Apply(rop3, colour, 0, PixelRead(pixel, bpp)));
    }
  }
}

void RectPaint(const PixelView& pixels, const RECTL& area, const RECTL& rect, BYTE rop3, ULONG colour) {
  const RECTL part = RectIntersect(area, rect);
  if (!RectEmpty(part)) RasterFill(pixels, part, rop3, colour);
}

}  // namespace

extern "C" {

KELO_IMPORT BOOL APIENTRY EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ*, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                                     BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL*, MIX mix) {
  auto surface = SurfaceFromObject(pso);
  if (!surface) return FALSE;
  if (!pstro) return TextFail(ERROR_INVALID_PARAMETER);
  if (pstro->cGlyphs > 0 && !pstro->pgp) return TextFail(ERROR_NOT_SUPPORTED);
  BYTE rop3;
  if (!Rop3FromMix(mix & 0xFF, &rop3)) return TextFail(ERROR_INVALID_PARAMETER);
  ULONG foreground = 0, opaque = 0;
  if (!BrushSolidColour(pboFore, &foreground)) return FALSE;
  if (prclOpaque && !BrushSolidColour(pboOpaque, &opaque)) return FALSE;
  const PixelView pixels = surface->Pixels();
  RECTL area;
  if (!ClipAreaResolve(pco, pixels.Bounds(), &area)) return FALSE;

  if (prclOpaque) RectPaint(pixels, area, *prclOpaque, 0xF0, opaque);
  for (ULONG i = 0; i < pstro->cGlyphs; ++i) GlyphDraw(pixels, area, pstro->pgp[i], rop3, foreground);
  for (const RECTL* extra = prclExtra; extra && (extra->left | extra->top | extra->right | extra->bottom); ++extra) {
    RectPaint(pixels, area, *extra, rop3, foreground);
  }
  return TRUE;
}

}  // extern "C"
