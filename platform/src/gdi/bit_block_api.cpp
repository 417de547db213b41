// BitBlt and StretchBlt: a rectangle of one context's surface drawn into another's (or the
// same one's), its colours translated from the source context's into the target's.
#include "engine/colour_xlate.h"
#include "engine/raster_op.h"
#include "gdi/block_transfer.h"
#include "gdi/draw_route.h"
#include "win32/errors.h"

using namespace kelo::platform;

namespace {

BOOL BlitFail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

struct SourcePicture {
  std::shared_ptr<Surface> surface;
  ColourFormat colours;
};

// The source context's surface and colours, read under its own lock so that two contexts
// are never locked together.
bool SourceRead(HDC hdcSrc, SourcePicture* picture) {
  return DeviceContextRun(hdcSrc, false, [&](DeviceContext& dc) {
    picture->surface = DeviceContextSurface(dc);
    picture->colours = dc.deviceColours;
    return picture->surface != nullptr;
  });
}

BOOL Transfer(HDC hdcDest, int x, int y, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop) {
  const BYTE rop3 = static_cast<BYTE>((rop >> 16) & 0xFF);
  SourcePicture source;
  const bool usesSource = Rop3UsesSource(rop3);
  if (usesSource && !SourceRead(hdcSrc, &source)) return FALSE;
  return DeviceContextRun(hdcDest, FALSE, [&](DeviceContext& dc) -> BOOL {
    RECTL dest, sourceRect;
    if (!BlockRectFromEdges(x, y, static_cast<int64_t>(x) + wDest, static_cast<int64_t>(y) + hDest, &dest) ||
        !BlockRectFromEdges(xSrc, ySrc, static_cast<int64_t>(xSrc) + wSrc, static_cast<int64_t>(ySrc) + hSrc, &sourceRect)) {
      return BlitFail(ERROR_INVALID_PARAMETER);
    }
    if (wDest == 0 || hDest == 0 || (usesSource && (wSrc == 0 || hSrc == 0))) return TRUE;
    BRUSHOBJ brush{};
    if (Rop3UsesPattern(rop3)) {
      COLORREF colour;
      if (!DeviceContextBrushColour(dc, &colour)) return TRUE;
      brush = BrushFromColour(dc, colour);
    }
    if (!usesSource) {
      // Without a source the rectangle is filled: the source is the target itself, unread.
      source.surface = DeviceContextSurface(dc);
      if (!source.surface) return FALSE;
      sourceRect = dest;
    }
    EngineXlate xlate(usesSource ? source.colours : dc.deviceColours, dc.deviceColours);
    return BlockTransfer(dc, &source.surface->obj, xlate.Object(), dest, sourceRect, &brush, rop3);
  });
}

}  // namespace

extern "C" {

KELO_IMPORT BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
  return Transfer(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop);
}

KELO_IMPORT BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                                   int hSrc, DWORD rop) {
  return Transfer(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc, rop);
}

}  // extern "C"
