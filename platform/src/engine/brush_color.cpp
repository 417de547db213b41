/*
 * Reads a brush's solid colour index, failing with ERROR_INVALID_PARAMETER for no brush and
 * ERROR_NOT_SUPPORTED for an index of 0xFFFFFFFF.
 */
#include "engine/brush_color.h"

#include "win32/errors.h"

namespace kelo::platform {

bool BrushSolidColor(const BRUSHOBJ* pbo, ULONG* color) {
  if (!pbo) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (pbo->iSolidColor == 0xFFFFFFFF) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
  }
  *color = pbo->iSolidColor;
  return true;
}

}  // namespace kelo::platform
