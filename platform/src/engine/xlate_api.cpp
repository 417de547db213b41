// XLATEOBJ_iXlate: a driver's look-up of one colour through a translation.
#include "engine/colour_xlate.h"
#include "win32/errors.h"

using namespace kelo::platform;

extern "C" {

// An XLATEOBJ the engine cannot follow gives 0xFFFFFFFF with ERROR_INVALID_PARAMETER.
KELO_IMPORT ULONG APIENTRY XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor) {
  XlateRule rule;
  if (!XlateRuleFind(pxlo, &rule)) return 0xFFFFFFFF;
  return rule.Apply(iColor);
}

}  // extern "C"
