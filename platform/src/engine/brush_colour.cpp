/*
 * Gives the engine its brush colour; on either failure the output colour is left untouched.
 */
#include "engine/brush_colour.h"

#include "win32/errors.h"

namespace kelo::platform {

bool BrushSolidColour(const BRUSHOBJ* pbo, ULONG* colour) {
  if (!pbo) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (pbo->iSolidColor == 0xFFFFFFFF) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
  }
  *colour = pbo->iSolidColor;
  return true;
}

}  // namespace kelo::platform
