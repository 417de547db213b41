// How colour indices of a surface or palette stand for colours: a table of colours, or red,
// green and blue bit fields of the index. Colours outside the engine are COLORREFs (red in
// the low byte); a table holds its colours the same way.
#pragma once

#include <vector>

#include "win32/ddi.h"

namespace kelo::platform {

struct ColourFormat {
  ULONG mode = PAL_BGR;  // PAL_INDEXED, PAL_BITFIELDS, PAL_RGB or PAL_BGR
  ULONG red = 0xFF0000;  // the fields of the direct modes
  ULONG green = 0x00FF00;
  ULONG blue = 0x0000FF;
  std::vector<ULONG> colours;  // PAL_INDEXED only
};

// Blue in the low byte: the order of 24- and 32-bit bitmaps.
ColourFormat ColourFormatBgr();
// A direct format from its masks; false when a mask is empty, not contiguous, or overlaps another.
bool ColourFormatFromMasks(ULONG red, ULONG green, ULONG blue, ColourFormat* format);

COLORREF ColourFormatToRgb(const ColourFormat& format, ULONG index);
// The index of the colour; in a table, the nearest entry.
ULONG ColourFormatFromRgb(const ColourFormat& format, COLORREF colour);
// Whether every index means the same colour in both.
bool ColourFormatSame(const ColourFormat& a, const ColourFormat& b);

}  // namespace kelo::platform
