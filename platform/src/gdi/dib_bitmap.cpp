/*
 * Decodes a packed DIB into a new 32-bit engine surface, copying it row by row. The surface's
 * handle is returned as the bitmap handle, or null when decoding or creation fails.
 */
#include "gdi/dib_bitmap.h"

#include <cstring>

#include "engine/surface.h"
#include "gdi/dib_decode.h"
#include "win32/errors.h"

namespace kelo::platform {

HBITMAP DibBitmapCreate(std::span<const BYTE> packedDib) {
  auto picture = DibDecode(packedDib);
  if (!picture) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  auto surface = SurfaceCreate({picture->width, picture->height}, 0, BMF_32BPP, 0, nullptr);
  if (!surface) return nullptr;
  const PixelView view = surface->Pixels();
  // Decoded rows lie back to back, width pixels of 4 bytes each. Each surface row is reached
  // through At because the surface's row stride can differ.
  for (LONG y = 0; y < picture->height; ++y) {
    std::memcpy(view.At(0, y), picture->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(picture->width),
                static_cast<size_t>(picture->width) * 4);
  }
  return reinterpret_cast<HBITMAP>(surface->obj.hsurf);
}

}  // namespace kelo::platform
