/*
 * Runs the per-pixel loops of fills and copies over an area already clipped to the target. A fill
 * that ignores the destination computes its colour once and copies one prepared row into each row.
 * Other fills read each pixel, combine it through Rop3Apply and write it back. A copy with
 * SRCCOPY, a trivial translation and equal pixel sizes moves whole rows with memcpy; any other
 * copy goes pixel by pixel.
 */
#include "engine/raster_paint.h"

#include <cstring>
#include <vector>

namespace kelo::platform {
namespace {

// One row of the area in the pattern colour, for copying into every row.
std::vector<BYTE> SolidRow(LONG width, int bytesPerPixel, ULONG colour) {
  const size_t step = static_cast<size_t>(bytesPerPixel);
  std::vector<BYTE> row(static_cast<size_t>(width) * step);
  // PixelWrite stores only bytesPerPixel bytes, so 3-byte pixels are packed without spilling into
  // the next one.
  for (size_t at = 0; at < row.size(); at += step) PixelWrite(row.data() + at, bytesPerPixel, colour);
  return row;
}

}  // namespace

void RasterFill(const PixelView& target, const RECTL& area, BYTE rop3, ULONG pattern) {
  const LONG width = area.right - area.left;
  const int bpp = target.bytesPerPixel;
  if (!Rop3UsesDestination(rop3)) {
    // With no destination term, every pixel gets the same result, so Rop3Apply runs only once.
    const std::vector<BYTE> row = SolidRow(width, bpp, Rop3Apply(rop3, pattern, 0, 0));
    for (LONG y = area.top; y < area.bottom; ++y) std::memcpy(target.At(area.left, y), row.data(), row.size());
    return;
  }
  for (LONG y = area.top; y < area.bottom; ++y) {
    BYTE* pixel = target.At(area.left, y);
    for (LONG x = 0; x < width; ++x, pixel += bpp) PixelWrite(pixel, bpp, Rop3Apply(rop3, pattern, 0, PixelRead(pixel, bpp)));
  }
}

void RasterCopy(const PixelView& target, const RECTL& area, BYTE rop3, ULONG pattern, const PixelView& source, LONG dx, LONG dy,
                const XlateRule& xlate) {
  const LONG width = area.right - area.left;
  const int bpp = target.bytesPerPixel;
  const int sourceBpp = source.bytesPerPixel;
  // Only in this case are the source bytes already the result as they stand.
  const bool plainCopy = rop3 == 0xCC && xlate.Trivial() && bpp == sourceBpp;
  for (LONG y = area.top; y < area.bottom; ++y) {
    BYTE* pixel = target.At(area.left, y);
    // Every target row reads from the same dx, dy offset, so the whole area shifts together.
    const BYTE* from = source.At(area.left + dx, y + dy);
    if (plainCopy) {
      std::memcpy(pixel, from, static_cast<size_t>(width) * static_cast<size_t>(bpp));
      continue;
    }
    for (LONG x = 0; x < width; ++x, pixel += bpp, from += sourceBpp) {
      const ULONG sourceColour = xlate.Apply(PixelRead(from, sourceBpp));
      // The target is read only when the code needs it, which saves one read per pixel for the
      // other codes.
      const ULONG destination = Rop3UsesDestination(rop3) ? PixelRead(pixel, bpp) : 0;
      PixelWrite(pixel, bpp, Rop3Apply(rop3, pattern, sourceColour, destination));
    }
  }
}

}  // namespace kelo::platform
