// StretchDIBits: a program's picture drawn into a rectangle of the page, its colours
// translated into the device's on the way.
#include <cstdlib>

#include "engine/colour_xlate.h"
#include "engine/raster_op.h"
#include "gdi/block_transfer.h"
#include "gdi/dib_source.h"
#include "gdi/draw_route.h"
#include "win32/errors.h"

using namespace kelo::platform;

namespace {

int DibFail(DWORD error) {
  SetLastError(error);
  return 0;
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
    if (!BlockRectFromEdges(xDest, yDest, static_cast<int64_t>(xDest) + DestWidth, static_cast<int64_t>(yDest) + DestHeight, &dest) ||
        !BlockRectFromEdges(xSrc, sourceTop, static_cast<int64_t>(xSrc) + SrcWidth, sourceTop + SrcHeight, &sourceRect)) {
      return DibFail(ERROR_INVALID_PARAMETER);
    }
    const BYTE rop3 = static_cast<BYTE>((rop >> 16) & 0xFF);
    const int rows = std::abs(SrcHeight);
    BRUSHOBJ brush{};
    if (Rop3UsesPattern(rop3)) {
      COLORREF colour;
      if (!DeviceContextBrushColour(dc, &colour)) return rows;
      brush = BrushFromColour(dc, colour);
    }

    EngineXlate xlate(source.Colours(), dc.deviceColours);
    return BlockTransfer(dc, source.Object(), xlate.Object(), dest, sourceRect, &brush, rop3) ? rows : 0;
  });
}

}  // extern "C"
