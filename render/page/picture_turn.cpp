/*
 * Reshapes tightly packed pictures of 3-byte pixels: each function allocates its result through
 * PictureAllocate, which relies on PictureBytes to refuse empty or oversized sides, then fills it
 * from the input by explicit index arithmetic. PixelsReverse is shared by the 180-degree turn and
 * the mirror; the quarter turn walks 32 x 32 tiles; the bottom-up copy also swaps the channel
 * order.
 */
#include "page/picture_turn.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

namespace {

constexpr SIZE_T kPixelBytes = 3;
// Square tiles keep both the rows read and the rows written of a quarter turn in the cache.
constexpr LONG kTurnTile = 32;

// A size of 0 from PictureBytes gives NULL without calling malloc, so callers treat a bad side
// like a failed allocation.
BYTE* PictureAllocate(LONG width, LONG height) {
  const SIZE_T bytes = PictureBytes(width, height);
  return bytes ? static_cast<BYTE*>(malloc(bytes)) : NULL;
}

// Copies `count` pixels from `from` to `to` in reverse order.
void PixelsReverse(BYTE* to, const BYTE* from, LONG count) {
  // Starts one pixel past the end and steps back before each copy, so the last pixel of `from` is
  // written first.
  const BYTE* pixel = from + static_cast<SIZE_T>(count) * kPixelBytes;
  for (LONG i = 0; i < count; ++i) {
    pixel -= kPixelBytes;
    to[0] = pixel[0];
    to[1] = pixel[1];
    to[2] = pixel[2];
    to += kPixelBytes;
  }
}

}  // namespace

SIZE_T PictureBytes(LONG width, LONG height) {
  if (width <= 0 || height <= 0) return 0;
  const SIZE_T pixels = static_cast<SIZE_T>(width) * static_cast<SIZE_T>(height);
  // Keeps width x height x 3 within SIZE_MAX; a product beyond it returns 0 instead of wrapping.
  if (pixels > SIZE_MAX / kPixelBytes) return 0;
  return pixels * kPixelBytes;
}

BYTE* PictureTurn180(const BYTE* picture, LONG width, LONG height) {
  BYTE* turned = PictureAllocate(width, height);
  if (turned == NULL) return NULL;
  const SIZE_T rowBytes = static_cast<SIZE_T>(width) * kPixelBytes;
  for (LONG row = 0; row < height; ++row) {
    // With height 3, output row 0 is input row 2 reversed and output row 2 is input row 0.
    PixelsReverse(turned + static_cast<SIZE_T>(row) * rowBytes, picture + static_cast<SIZE_T>(height - 1 - row) * rowBytes, width);
  }
  return turned;
}

BYTE* PictureMirror(const BYTE* picture, LONG width, LONG height) {
  BYTE* mirrored = PictureAllocate(width, height);
  if (mirrored == NULL) return NULL;
  const SIZE_T rowBytes = static_cast<SIZE_T>(width) * kPixelBytes;
  for (LONG row = 0; row < height; ++row) {
    PixelsReverse(mirrored + static_cast<SIZE_T>(row) * rowBytes, picture + static_cast<SIZE_T>(row) * rowBytes, width);
  }
  return mirrored;
}

BYTE* PictureTurnClockwise(const BYTE* picture, LONG width, LONG height) {
  BYTE* turned = PictureAllocate(height, width);
  if (turned == NULL) return NULL;
  const SIZE_T inRowBytes = static_cast<SIZE_T>(width) * kPixelBytes;
  const SIZE_T outRowBytes = static_cast<SIZE_T>(height) * kPixelBytes;
  for (LONG tileY = 0; tileY < height; tileY += kTurnTile) {
    const LONG endY = tileY + kTurnTile < height ? tileY + kTurnTile : height;
    for (LONG tileX = 0; tileX < width; tileX += kTurnTile) {
      const LONG endX = tileX + kTurnTile < width ? tileX + kTurnTile : width;
      for (LONG y = tileY; y < endY; ++y) {
        const BYTE* in = picture + static_cast<SIZE_T>(y) * inRowBytes + static_cast<SIZE_T>(tileX) * kPixelBytes;
        // Input (y, tileX) lands at output row tileX, column height - 1 - y: with width 4 and
        // height 2, pixel (0, 0) goes to row 0, column 1.
        BYTE* out = turned + static_cast<SIZE_T>(tileX) * outRowBytes + static_cast<SIZE_T>(height - 1 - y) * kPixelBytes;
        for (LONG x = tileX; x < endX; ++x) {
          out[0] = in[0];
          out[1] = in[1];
          out[2] = in[2];
          in += kPixelBytes;
          // Each next input column moves the output down one whole row of height pixels.
          out += outRowBytes;
        }
      }
    }
  }
  return turned;
}

BYTE* PictureBottomUpBgr(const BYTE* picture, LONG width, LONG height) {
  BYTE* copy = PictureAllocate(width, height);
  if (copy == NULL) return NULL;
  const SIZE_T rowBytes = static_cast<SIZE_T>(width) * kPixelBytes;
  for (LONG row = 0; row < height; ++row) {
    const BYTE* in = picture + static_cast<SIZE_T>(height - 1 - row) * rowBytes;
    BYTE* out = copy + static_cast<SIZE_T>(row) * rowBytes;
    for (LONG x = 0; x < width; ++x) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      in += kPixelBytes;
      out += kPixelBytes;
    }
  }
  return copy;
}
