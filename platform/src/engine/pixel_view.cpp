/*
 * Copies a rectangle of a view row by row into a packed buffer, then returns a top-down view of
 * that buffer whose rows are exactly width times bytes per pixel apart.
 */
#include "engine/pixel_view.h"

namespace kelo::platform {

PixelCopy PixelCopyMake(const PixelView& source, const RECTL& area) {
  PixelCopy copy;
  const LONG width = area.right - area.left;
  const LONG height = area.bottom - area.top;
  const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(source.bytesPerPixel);
  copy.bytes.resize(rowBytes * static_cast<size_t>(height));
  for (LONG y = 0; y < height; ++y) {
    std::memcpy(copy.bytes.data() + rowBytes * static_cast<size_t>(y), source.At(area.left, area.top + y), rowBytes);
  }
  copy.view = {copy.bytes.data(), static_cast<ptrdiff_t>(rowBytes), width, height, source.bytesPerPixel};
  return copy;
}

}  // namespace kelo::platform
