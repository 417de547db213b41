// EngLineTo: a one-pixel solid line. Its pixels are those of the ideal line rounded to the
// nearest row (or column) at each step along the longer axis; the first point is drawn and
// the last is not, so that joined lines draw every pixel once.
#include <algorithm>
#include <cstdlib>

#include "engine/brush_colour.h"
#include "engine/clip_area.h"
#include "engine/coordinate_limit.h"
#include "engine/raster_op.h"
#include "engine/surface.h"
#include "win32/errors.h"

using namespace kelo::platform;

namespace {

BOOL LineFail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// The steps k in [0, count) whose coordinate start + step * k lies in [low, high).
void StepRange(int64_t start, int step, int64_t count, int64_t low, int64_t high, int64_t* first, int64_t* last) {
  int64_t from, to;
  if (step > 0) {
    from = low - start;
    to = high - start;
  } else {
    from = start - high + 1;
    to = start - low + 1;
  }
  *first = std::max<int64_t>(from, 0);
  *last = std::min<int64_t>(to, count);
}

// n / d rounded to the nearest integer, halves upward (n >= 0, d > 0).
int64_t RoundedRatio(int64_t n, int64_t d) { return (2 * n + d) / (2 * d); }

}  // namespace

extern "C" {

// prclBounds, a hint of the line's extent, is not needed. Only the foreground mix is used.
KELO_IMPORT BOOL APIENTRY EngLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2, RECTL*, MIX mix) {
  auto surface = SurfaceFromObject(pso);
  if (!surface) return FALSE;
  BYTE rop3;
  if (!Rop3FromMix(mix & 0xFF, &rop3)) return LineFail(ERROR_INVALID_PARAMETER);
  ULONG colour;
  if (!BrushSolidColour(pbo, &colour)) return FALSE;
  if (!CoordinateInRange(x1) || !CoordinateInRange(y1) || !CoordinateInRange(x2) || !CoordinateInRange(y2)) {
    return LineFail(ERROR_INVALID_PARAMETER);
  }
  const PixelView pixels = surface->Pixels();
  RECTL area;
  if (!ClipAreaResolve(pco, pixels.Bounds(), &area)) return FALSE;
  if (RectEmpty(area)) return TRUE;

  const int64_t dx = static_cast<int64_t>(x2) - x1;
  const int64_t dy = static_cast<int64_t>(y2) - y1;
  const int sx = dx < 0 ? -1 : 1;
  const int sy = dy < 0 ? -1 : 1;
  const int64_t adx = std::llabs(dx);
  const int64_t ady = std::llabs(dy);
  const bool xMajor = adx >= ady;
  const int64_t count = xMajor ? adx : ady;
  int64_t first, last;
  if (xMajor) StepRange(x1, sx, count, area.left, area.right, &first, &last);
  else StepRange(y1, sy, count, area.top, area.bottom, &first, &last);

  const int bpp = pixels.bytesPerPixel;
  for (int64_t k = first; k < last; ++k) {
    const int64_t x = xMajor ? x1 + sx * k : x1 + sx * RoundedRatio(k * adx, ady);
    const int64_t y = xMajor ? y1 + sy * RoundedRatio(k * ady, adx) : y1 + sy * k;
    if (x < area.left || x >= area.right || y < area.top || y >= area.bottom) continue;
    BYTE* pixel = pixels.At(static_cast<LONG>(x), static_cast<LONG>(y));
    PixelWrite(pixel, bpp, Rop3Apply(rop3, colour, 0, PixelRead(pixel, bpp)));
  }
  return TRUE;
}

}  // extern "C"
