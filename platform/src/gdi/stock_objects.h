// The stock brushes and pens a program selects into a device context. Their handles are
// fixed small values, below every handle of the engine's objects.
#pragma once

#include "win32/gdi.h"

namespace kelo::platform {

// The handle of a stock brush or pen, null for any other index.
HGDIOBJ StockObjectHandle(int index);
// The index of a stock brush or pen handle, -1 for any other handle.
int StockObjectIndex(HGDIOBJ object);
bool StockObjectIsBrush(int index);
// The colour of a fixed stock brush or pen (not DC_BRUSH, DC_PEN or the null ones).
COLORREF StockObjectColour(int index);

}  // namespace kelo::platform
