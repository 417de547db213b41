// Which bitmaps are selected into a memory context. A bitmap is selected into at most one
// context at a time, and a selected bitmap cannot be deleted.
#pragma once

#include "win32/gdi.h"

namespace kelo::platform {

// Marks the bitmap selected; false when it already is (into any context).
bool BitmapSelectionTake(HBITMAP bitmap);
void BitmapSelectionRelease(HBITMAP bitmap);
bool BitmapSelectionHeld(HBITMAP bitmap);

}  // namespace kelo::platform
