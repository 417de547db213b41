/*
 * Checks a program's BITMAPINFO header and wraps its rows in an engine surface of the same width,
 * height, stride and row order, keeping the colour format (plain BGR or from masks) beside it.
 * Open must succeed before the accessors are used, since they dereference the surface. The
 * destructor removes the surface's engine handle.
 */
#include "gdi/dib_source.h"

#include <cstring>

#include "engine/coordinate_limit.h"
#include "win32/errors.h"

namespace kelo::platform {
namespace {

bool DibFail(DWORD error) {
  SetLastError(error);
  return false;
}

}  // namespace

DibSource::~DibSource() {
  if (surface_) EngineHandleRemoveAs<Surface>(surface_->obj.hsurf);
}

bool DibSource::Open(const BITMAPINFO* info, const VOID* bits) {
  if (!info || !bits) return DibFail(ERROR_INVALID_PARAMETER);
  BITMAPINFOHEADER header;
  // Copied out so that a header at any alignment can be read.
  std::memcpy(&header, &info->bmiHeader, sizeof header);
  if (header.biSize < sizeof header || header.biPlanes != 1 || header.biWidth <= 0 || header.biHeight == 0) {
    return DibFail(ERROR_INVALID_PARAMETER);
  }
  if (header.biWidth > kCoordinateLimit || header.biHeight > kCoordinateLimit || header.biHeight < -kCoordinateLimit) {
    return DibFail(ERROR_INVALID_PARAMETER);
  }
  const bool masked = header.biCompression == BI_BITFIELDS && header.biBitCount == 32;
  if ((header.biBitCount != 24 && header.biBitCount != 32) || (header.biCompression != BI_RGB && !masked)) {
    return DibFail(ERROR_NOT_SUPPORTED);
  }
  colours_ = ColourFormatBgr();
  if (masked) {
    // The red, green and blue masks follow the 40-byte header, where the larger headers keep them too.
    DWORD masks[3];
    std::memcpy(masks, reinterpret_cast<const BYTE*>(info) + sizeof header, sizeof masks);
    if (!ColourFormatFromMasks(masks[0], masks[1], masks[2], &colours_)) return DibFail(ERROR_INVALID_PARAMETER);
  }
  const LONG height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  // Computed in 64 bits so that stride times height cannot overflow when compared with
  // biSizeImage; a biSizeImage of 0 skips the check.
  const uint64_t stride = (static_cast<uint64_t>(header.biWidth) * header.biBitCount + 31) / 32 * 4;
  // A size that says the rows are shorter than the header's picture is a damaged header.
  if (header.biSizeImage != 0 && header.biSizeImage < stride * static_cast<uint64_t>(height)) return DibFail(ERROR_INVALID_PARAMETER);
  bottomUp_ = header.biHeight > 0;
  // The stride stays positive and only BMF_TOPDOWN gives the row order. The program's row pointer
  // is handed over as it stands, so the rows must outlive the surface.
  surface_ = SurfaceCreate({header.biWidth, height}, static_cast<LONG>(stride), header.biBitCount == 24 ? BMF_24BPP : BMF_32BPP,
                           bottomUp_ ? 0 : BMF_TOPDOWN, const_cast<VOID*>(bits));
  return surface_ != nullptr;
}

}  // namespace kelo::platform
