#include "gdi/screen.h"

#include "engine/raster_paint.h"
#include "engine/surface.h"
#include "gdi/bitmap_selection.h"
#include "window_paint/classic_colours.h"

namespace kelo::platform {
namespace {

// Millimetres across kScreenDpi pixels per inch, to the nearest one.
constexpr ULONG Millimetres(int pixels) { return static_cast<ULONG>((pixels * 254 + kScreenDpi * 5) / (kScreenDpi * 10)); }

HBITMAP DesktopMake() {
  const HBITMAP bitmap = DisplayBitmapMake(kScreenWidth, kScreenHeight, paint::kDesktop);
  if (!bitmap) return nullptr;
  // Held for good, as if always selected, so that no DeleteObject takes it away.
  BitmapSelectionTake(bitmap);
  return bitmap;
}

}  // namespace

HBITMAP DisplayBitmapMake(LONG width, LONG height, uint32_t rgb) {
  auto surface = SurfaceCreate({width, height}, 0, BMF_32BPP, BMF_NOZEROINIT, nullptr);
  if (!surface) return nullptr;
  RasterFill(surface->Pixels(), {0, 0, width, height}, static_cast<BYTE>(PATCOPY >> 16), rgb);
  return reinterpret_cast<HBITMAP>(surface->obj.hsurf);
}

HBITMAP ScreenBitmap() {
  static const HBITMAP desktop = DesktopMake();
  return desktop;
}

GDIINFO DisplayGdiInfo() {
  GDIINFO info{};
  info.ulVersion = 0x4000;
  info.ulTechnology = DT_RASDISPLAY;
  info.ulHorzSize = Millimetres(kScreenWidth);
  info.ulVertSize = Millimetres(kScreenHeight);
  info.ulHorzRes = kScreenWidth;
  info.ulVertRes = kScreenHeight;
  info.cBitsPixel = 32;
  info.cPlanes = 1;
  info.ulNumColors = static_cast<ULONG>(-1);  // more colours than a palette holds
  info.ulLogPixelsX = kScreenDpi;
  info.ulLogPixelsY = kScreenDpi;
  // Square pixels: the diagonal of a 36 x 36 step.
  info.ulAspectX = 36;
  info.ulAspectY = 36;
  info.ulAspectXY = 51;
  return info;
}

}  // namespace kelo::platform
