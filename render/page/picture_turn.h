// The turns of a page picture: top-down rows of 3-byte pixels with no row padding. Each turn
// returns a new buffer (malloc) that the caller frees, or NULL when it cannot be allocated;
// the input is not changed.
#pragma once

#include "win32.h"

// The bytes of a width x height picture; 0 when a side is not positive or the size does not
// fit in memory's sizes.
SIZE_T PictureBytes(LONG width, LONG height);

// Turned by 180 degrees: output row i is input row height - 1 - i with its pixels reversed.
BYTE* PictureTurn180(const BYTE* picture, LONG width, LONG height);

// Mirrored left to right: every row's pixels reversed, rows in place.
BYTE* PictureMirror(const BYTE* picture, LONG width, LONG height);

// Turned a quarter clockwise into a height x width picture: input pixel (row y, column x)
// goes to output row x, column height - 1 - y.
BYTE* PictureTurnClockwise(const BYTE* picture, LONG width, LONG height);

// A copy in the order of a bottom-up bitmap file: rows reversed, and the first and third
// byte of every pixel swapped (red-green-blue becomes blue-green-red).
BYTE* PictureBottomUpBgr(const BYTE* picture, LONG width, LONG height);
