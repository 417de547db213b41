// The page canvas with the user's margins: the picture placed on a white printable area.
#pragma once

#include "win32.h"

// A margin of hundredths of a millimetre as whole pixels at `resolution` dots per inch,
// rounded down to a multiple of 4: (resolution x ((margin x 10) / 100) + 127) / 254.
LONG MarginPixels(LONG resolution, DWORD margin);

// A new canvasWidth x canvasHeight picture (malloc; NULL when it cannot be allocated), white
// except for the width x height picture whose top-left pixel lands at (x, y); what falls
// beyond the canvas's right or bottom edge is cut off. Both pictures are top-down rows of
// 3-byte pixels with no padding.
BYTE* MarginCanvasBuild(const BYTE* picture, LONG width, LONG height, LONG canvasWidth, LONG canvasHeight, LONG x, LONG y);
