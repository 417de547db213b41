// The exported calls that set a device context's drawing state: stock brushes and pens,
// their DC colours, a memory context's bitmap, text colours and modes. Each returns the value it replaced.
#include <utility>

#include "gdi/bitmap_selection.h"
#include "gdi/device_context.h"
#include "gdi/stock_objects.h"
#include "win32/errors.h"

using namespace kelo::platform;

namespace {

// A bitmap goes only into a memory context, and into one at a time; the one it replaces is
// free again.
HGDIOBJ BitmapSelect(DeviceContext& dc, HBITMAP bitmap) {
  const auto previous = reinterpret_cast<HBITMAP>(dc.surface);
  if (bitmap == previous) return bitmap;
  if (!dc.initialBitmap || !BitmapSelectionTake(bitmap)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  BitmapSelectionRelease(previous);
  dc.surface = reinterpret_cast<HSURF>(bitmap);
  return previous;
}

}  // namespace

extern "C" {

KELO_IMPORT HGDIOBJ WINAPI GetStockObject(int i) { return StockObjectHandle(i); }

KELO_IMPORT HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
  return DeviceContextRun(hdc, static_cast<HGDIOBJ>(nullptr), [&](DeviceContext& dc) -> HGDIOBJ {
    const int index = StockObjectIndex(h);
    if (index < 0 && SurfaceFromHandle(reinterpret_cast<HSURF>(h))) return BitmapSelect(dc, static_cast<HBITMAP>(h));
    if (index < 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    int& slot = StockObjectIsBrush(index) ? dc.brush : dc.pen;
    const int previous = slot;
    slot = index;
    return StockObjectHandle(previous);
  });
}

KELO_IMPORT COLORREF WINAPI SetDCBrushColor(HDC hdc, COLORREF colour) {
  return DeviceContextRun(hdc, static_cast<COLORREF>(CLR_INVALID),
                          [&](DeviceContext& dc) { return std::exchange(dc.brushColour, colour); });
}

KELO_IMPORT COLORREF WINAPI SetDCPenColor(HDC hdc, COLORREF colour) {
  return DeviceContextRun(hdc, static_cast<COLORREF>(CLR_INVALID), [&](DeviceContext& dc) { return std::exchange(dc.penColour, colour); });
}

KELO_IMPORT COLORREF WINAPI SetTextColor(HDC hdc, COLORREF colour) {
  return DeviceContextRun(hdc, static_cast<COLORREF>(CLR_INVALID), [&](DeviceContext& dc) { return std::exchange(dc.textColour, colour); });
}

KELO_IMPORT COLORREF WINAPI SetBkColor(HDC hdc, COLORREF colour) {
  return DeviceContextRun(hdc, static_cast<COLORREF>(CLR_INVALID),
                          [&](DeviceContext& dc) { return std::exchange(dc.backgroundColour, colour); });
}

KELO_IMPORT int WINAPI SetBkMode(HDC hdc, int mode) {
  return DeviceContextRun(hdc, 0, [&](DeviceContext& dc) {
    if (mode != TRANSPARENT && mode != OPAQUE) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    return std::exchange(dc.backgroundMode, mode);
  });
}

KELO_IMPORT int WINAPI SetStretchBltMode(HDC hdc, int mode) {
  return DeviceContextRun(hdc, 0, [&](DeviceContext& dc) {
    if (mode < BLACKONWHITE || mode > HALFTONE) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    return std::exchange(dc.stretchMode, mode);
  });
}

}  // extern "C"
