// The exported calls of bitmaps a program draws in memory: memory contexts, compatible
// bitmaps and DIB sections. Every bitmap is a 32-bit engine surface laid out bottom-up, so
// the same bitmap works in every context.
#include "engine/surface.h"
#include "gdi/bitmap_selection.h"
#include "gdi/device_context.h"
#include "win32/errors.h"
#include "win32/gdi_bitmap.h"

using namespace kelo::platform;

namespace {

HBITMAP BitmapMake(LONG width, LONG height, FLONG flags) {
  auto surface = SurfaceCreate({width, height}, 0, BMF_32BPP, flags, nullptr);
  return surface ? reinterpret_cast<HBITMAP>(surface->obj.hsurf) : nullptr;
}

HBITMAP BitmapFail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

}  // namespace

extern "C" {

// Any context, or none, gives the same kind of memory context: every surface here is 32-bit.
KELO_IMPORT HDC WINAPI CreateCompatibleDC(HDC hdc) {
  if (hdc && !DeviceContextGet(hdc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto dc = std::make_shared<DeviceContext>();
  dc->initialBitmap = BitmapMake(1, 1, 0);
  if (!dc->initialBitmap) return nullptr;
  BitmapSelectionTake(dc->initialBitmap);
  dc->surface = reinterpret_cast<HSURF>(dc->initialBitmap);
  dc->deviceColours = ColourFormatBgr();
  dc->open = true;
  return static_cast<HDC>(EngineHandleInsert(dc));
}

KELO_IMPORT HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
  if (!DeviceContextGet(hdc)) return BitmapFail(ERROR_INVALID_HANDLE);
  if (cx < 0 || cy < 0) return BitmapFail(ERROR_INVALID_PARAMETER);
  if (cx == 0 || cy == 0) return BitmapMake(1, 1, 0);
  return BitmapMake(cx, cy, 0);
}

KELO_IMPORT HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO* pbmi, UINT usage, VOID** ppvBits, HANDLE hSection, DWORD) {
  if (ppvBits) *ppvBits = nullptr;
  if (!pbmi || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) return BitmapFail(ERROR_INVALID_PARAMETER);
  const BITMAPINFOHEADER& header = pbmi->bmiHeader;
  if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biWidth <= 0 || header.biHeight == 0 || header.biPlanes != 1) {
    return BitmapFail(ERROR_INVALID_PARAMETER);
  }
  if (header.biBitCount != 32 || header.biCompression != BI_RGB || hSection) return BitmapFail(ERROR_NOT_SUPPORTED);
  const LONG height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  HBITMAP bitmap = BitmapMake(header.biWidth, height, header.biHeight < 0 ? BMF_TOPDOWN : 0);
  if (bitmap && ppvBits) *ppvBits = SurfaceFromHandle(reinterpret_cast<HSURF>(bitmap))->obj.pvBits;
  return bitmap;
}

}  // extern "C"
