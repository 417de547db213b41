/*
 * Turns margins into pixel offsets and builds a white canvas with the picture copied in at such an
 * offset; MarginPixels gives the offsets that MarginCanvasBuild takes. The canvas size comes from
 * PictureBytes, so a side that is not positive, or a size too large, yields NULL.
 */
#include "page/margin_canvas.h"

#include <stdlib.h>
#include <string.h>

#include "page/picture_turn.h"

LONG MarginPixels(LONG resolution, DWORD margin) {
  // Hundredths of a millimetre become tenths, truncated, and 254 tenths make an inch: at 600 dpi a
  // margin of 500 gives 50 tenths, (30000 + 127) / 254 = 118, then 116 after rounding down to a
  // multiple of 4.
  const DWORD tenths = (margin * 10u) / 100u;
  // In 64 bits, so that a margin from a foreign record cannot overflow; a position beyond
  // any canvas only leaves the canvas white.
  const long long pixels = (static_cast<long long>(resolution) * tenths + 127) / 254;
  const long long limit = 0x7FFFFFFC;
  return static_cast<LONG>((pixels < limit ? pixels : limit) / 4 * 4);
}

BYTE* MarginCanvasBuild(const BYTE* picture, LONG width, LONG height, LONG canvasWidth, LONG canvasHeight, LONG x, LONG y) {
  const SIZE_T canvasBytes = PictureBytes(canvasWidth, canvasHeight);
  BYTE* canvas = canvasBytes ? static_cast<BYTE*>(malloc(canvasBytes)) : NULL;
  if (canvas == NULL) return NULL;
  memset(canvas, 0xFF, canvasBytes);
  // An origin that is negative or past the canvas copies nothing and leaves the canvas all white.
  if (x < 0 || y < 0 || x >= canvasWidth || y >= canvasHeight) return canvas;
  const LONG rows = height < canvasHeight - y ? height : canvasHeight - y;
  const LONG columns = width < canvasWidth - x ? width : canvasWidth - x;
  const SIZE_T canvasRowBytes = static_cast<SIZE_T>(canvasWidth) * 3;
  const SIZE_T pictureRowBytes = static_cast<SIZE_T>(width) * 3;
  for (LONG row = 0; row < rows; ++row) {
    memcpy(canvas + static_cast<SIZE_T>(y + row) * canvasRowBytes + static_cast<SIZE_T>(x) * 3,
           picture + static_cast<SIZE_T>(row) * pictureRowBytes, static_cast<SIZE_T>(columns) * 3);
  }
  return canvas;
}
