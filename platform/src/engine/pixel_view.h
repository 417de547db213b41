// Rows of 3- or 4-byte pixels in memory: a surface's, or a copy of part of one. A pixel's
// colour index is its bytes read little-endian (blue, green, red for the usual layouts).
#pragma once

#include <cstddef>
#include <cstring>
#include <vector>

#include "win32/geometry.h"

namespace kelo::platform {

struct PixelView {
  BYTE* scan0 = nullptr;  // the top row
  ptrdiff_t delta = 0;    // bytes from a row to the one below it
  LONG width = 0;
  LONG height = 0;
  int bytesPerPixel = 0;

  BYTE* At(LONG x, LONG y) const { return scan0 + y * delta + static_cast<ptrdiff_t>(x) * bytesPerPixel; }
  RECTL Bounds() const { return {0, 0, width, height}; }
};

inline ULONG PixelRead(const BYTE* pixel, int bytesPerPixel) {
  ULONG value = 0;
  std::memcpy(&value, pixel, static_cast<size_t>(bytesPerPixel));
  return value;
}

inline void PixelWrite(BYTE* pixel, int bytesPerPixel, ULONG value) { std::memcpy(pixel, &value, static_cast<size_t>(bytesPerPixel)); }

// A private copy of the area of a view, so that a call may read what it also overwrites.
struct PixelCopy {
  std::vector<BYTE> bytes;
  PixelView view;  // the copy, with area's top-left at (0, 0)
};
PixelCopy PixelCopyMake(const PixelView& source, const RECTL& area);

}  // namespace kelo::platform
