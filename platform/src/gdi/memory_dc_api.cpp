// The exported calls of bitmaps a program draws in memory: memory contexts, compatible
// bitmaps, DIB sections and bitmaps made from a program's picture. Every bitmap is a 32-bit
// engine surface laid out bottom-up, so the same bitmap works in every context.
#include <algorithm>
#include <cstring>
#include <optional>

#include "engine/coordinate_limit.h"
#include "engine/surface.h"
#include "gdi/bitmap_selection.h"
#include "gdi/device_context.h"
#include "gdi/dib_decode.h"
#include "gdi/screen.h"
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

// The bytes of pbmi up to its rows: the header, then masks or a colour table. Zero when the
// header is not one a picture can be read from.
size_t DibInfoSize(const BITMAPINFOHEADER& header) {
  if (header.biSize < sizeof header) return 0;
  size_t size = header.biSize;
  const WORD depth = header.biBitCount;
  if (header.biCompression == BI_BITFIELDS && header.biSize == sizeof header) size += 3 * sizeof(DWORD);
  if (depth >= 1 && depth <= 8) {
    const DWORD most = 1u << depth;
    size += 4 * static_cast<size_t>(header.biClrUsed && header.biClrUsed < most ? header.biClrUsed : most);
  }
  return size;
}

// Copies the picture's pixels into the bitmap; a bottom-up picture is laid against the
// bitmap's bottom edge and a top-down one against its top, as their first rows are.
void DibCopyInto(HBITMAP bitmap, const DibPixels& picture, bool bottomUp) {
  auto surface = SurfaceFromHandle(reinterpret_cast<HSURF>(bitmap));
  const PixelView view = surface->Pixels();
  const LONG width = std::min(picture.width, surface->obj.sizlBitmap.cx);
  const LONG targetHeight = surface->obj.sizlBitmap.cy;
  const LONG shift = bottomUp ? targetHeight - picture.height : 0;
  for (LONG row = 0; row < picture.height; ++row) {
    const LONG y = row + shift;
    if (y < 0 || y >= targetHeight) continue;
    std::memcpy(view.At(0, y), picture.pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(picture.width),
                static_cast<size_t>(width) * 4);
  }
}

}  // namespace

extern "C" {

// Any context, or none, gives the same kind of memory context: every surface here is 32-bit.
// Its GetDeviceCaps answers are those of hdc's device, or the display's without one.
KELO_IMPORT HDC WINAPI CreateCompatibleDC(HDC hdc) {
  GDIINFO device = DisplayGdiInfo();
  if (hdc) {
    auto source = DeviceContextGet(hdc);
    if (!source) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    std::lock_guard guard(source->lock);
    device = source->gdiInfo;
  }
  auto dc = std::make_shared<DeviceContext>();
  dc->gdiInfo = device;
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

// Every bitmap here is 32-bit, so hdc has only to be a context or NULL. A DIB_PAL_COLORS
// picture, whose colours are indices into the context's palette, is not supported.
KELO_IMPORT HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit, const VOID* pjBits, const BITMAPINFO* pbmi,
                                          UINT iUsage) {
  if (hdc && !DeviceContextGet(hdc)) return BitmapFail(ERROR_INVALID_HANDLE);
  if (!pbmih || pbmih->biSize < sizeof(BITMAPINFOHEADER) || pbmih->biWidth <= 0 || pbmih->biWidth > kCoordinateLimit ||
      pbmih->biHeight == 0 || pbmih->biHeight > kCoordinateLimit || pbmih->biHeight < -kCoordinateLimit) {
    return BitmapFail(ERROR_INVALID_PARAMETER);
  }
  const bool fill = flInit & CBM_INIT;
  if (fill && iUsage == DIB_PAL_COLORS) return BitmapFail(ERROR_NOT_SUPPORTED);
  if (fill && (!pjBits || !pbmi || iUsage != DIB_RGB_COLORS)) return BitmapFail(ERROR_INVALID_PARAMETER);

  std::optional<DibPixels> picture;
  if (fill) {
    const BITMAPINFOHEADER& header = pbmi->bmiHeader;
    const size_t infoSize = DibInfoSize(header);
    if (infoSize == 0 || header.biWidth <= 0 || header.biWidth > kCoordinateLimit || header.biHeight == 0 ||
        header.biHeight > kCoordinateLimit || header.biHeight < -kCoordinateLimit) {
      return BitmapFail(ERROR_INVALID_PARAMETER);
    }
    const size_t stride = (static_cast<size_t>(header.biWidth) * header.biBitCount + 31) / 32 * 4;
    const size_t rows = static_cast<size_t>(header.biHeight < 0 ? -header.biHeight : header.biHeight);
    picture = DibDecodeParts({reinterpret_cast<const BYTE*>(pbmi), infoSize}, {static_cast<const BYTE*>(pjBits), stride * rows});
    if (!picture) return BitmapFail(ERROR_INVALID_DATA);
  }
  const LONG height = pbmih->biHeight < 0 ? -pbmih->biHeight : pbmih->biHeight;
  // Zeroed rows: a bitmap made without its picture starts black.
  HBITMAP bitmap = BitmapMake(pbmih->biWidth, height, 0);
  if (bitmap && picture) DibCopyInto(bitmap, *picture, pbmi->bmiHeader.biHeight > 0);
  return bitmap;
}

}  // extern "C"
