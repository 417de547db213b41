// EngStretchBlt: a source rectangle scaled into a target rectangle by nearest neighbour
// (every mode, HALFTONE included): each target pixel takes the source pixel under its
// centre. A rectangle given right to left or bottom to top mirrors the picture.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/clip_area.h"
#include "engine/colour_xlate.h"
#include "engine/coordinate_limit.h"
#include "engine/pixel_view.h"
#include "engine/surface.h"
#include "win32/errors.h"

using namespace kelo::platform;

namespace {

BOOL StretchFail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// For each target coordinate in [first, last), the source coordinate it samples, or -1
// when that lies outside the source's [0, sourceSize).
std::vector<LONG> AxisSamples(LONG targetFrom, LONG targetTo, LONG sourceFrom, LONG sourceTo, LONG first, LONG last, LONG sourceSize) {
  const bool mirror = (targetTo < targetFrom) != (sourceTo < sourceFrom);
  const int64_t targetMin = std::min(targetFrom, targetTo);
  const int64_t targetSpan = std::abs(static_cast<int64_t>(targetTo) - targetFrom);
  const int64_t sourceMin = std::min(sourceFrom, sourceTo);
  const int64_t sourceSpan = std::abs(static_cast<int64_t>(sourceTo) - sourceFrom);
  std::vector<LONG> samples;
  samples.reserve(static_cast<size_t>(last - first));
  for (LONG t = first; t < last; ++t) {
    const int64_t i = t - targetMin;
    int64_t j = ((2 * i + 1) * sourceSpan) / (2 * targetSpan);
    if (mirror) j = sourceSpan - 1 - j;
    const int64_t s = sourceMin + j;
    samples.push_back(s >= 0 && s < sourceSize ? static_cast<LONG>(s) : -1);
  }
  return samples;
}

RECTL Ordered(const RECTL& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

}  // namespace

extern "C" {

// No mask is drawn; pca and pptlHTOrg, which only steer halftoning, are not used.
KELO_IMPORT BOOL APIENTRY EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, COLORADJUSTMENT*,
                                        POINTL*, RECTL* prclDest, RECTL* prclSrc, POINTL*, ULONG iMode) {
  auto target = SurfaceFromObject(psoDest);
  if (!target) return FALSE;
  auto source = SurfaceFromObject(psoSrc);
  if (!source) return FALSE;
  if (!prclDest || !prclSrc || !RectInRange(*prclDest) || !RectInRange(*prclSrc)) return StretchFail(ERROR_INVALID_PARAMETER);
  if (iMode < BLACKONWHITE || iMode > HALFTONE) return StretchFail(ERROR_INVALID_PARAMETER);
  if (psoMask) return StretchFail(ERROR_NOT_SUPPORTED);
  XlateRule xlate;
  if (!XlateRuleFind(pxlo, &xlate)) return FALSE;
  const RECTL targetRect = Ordered(*prclDest);
  const RECTL sourceRect = Ordered(*prclSrc);
  if (RectEmpty(targetRect) || RectEmpty(sourceRect)) return TRUE;
  RECTL area;
  if (!ClipAreaResolve(pco, target->Pixels().Bounds(), &area)) return FALSE;
  area = RectIntersect(area, targetRect);
  if (RectEmpty(area)) return TRUE;

  PixelView from = source->Pixels();
  const std::vector<LONG> columns =
      AxisSamples(prclDest->left, prclDest->right, prclSrc->left, prclSrc->right, area.left, area.right, from.width);
  const std::vector<LONG> rows =
      AxisSamples(prclDest->top, prclDest->bottom, prclSrc->top, prclSrc->bottom, area.top, area.bottom, from.height);
  // Reading a surface while writing it needs the source as it was.
  PixelCopy copy;
  if (source.get() == target.get()) {
    copy = PixelCopyMake(from, from.Bounds());
    from = copy.view;
  }
  const PixelView to = target->Pixels();
  const int bpp = to.bytesPerPixel;
  for (LONG y = area.top; y < area.bottom; ++y) {
    const LONG sourceY = rows[static_cast<size_t>(y - area.top)];
    if (sourceY < 0) continue;
    BYTE* pixel = to.At(area.left, y);
    for (size_t i = 0; i < columns.size(); ++i, pixel += bpp) {
      if (columns[i] < 0) continue;
      PixelWrite(pixel, bpp, xlate.Apply(PixelRead(from.At(columns[i], sourceY), from.bytesPerPixel)));
    }
  }
  return TRUE;
}

}  // extern "C"
