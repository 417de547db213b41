// The colour adjustment of a finished page: the user's red, green and blue balance,
// brightness, contrast and monochrome switch, applied while the engine's bottom-up
// blue-green-red surface becomes the top-down red-green-blue working picture.
#pragma once

#include "settings/document_settings.h"
#include "win32.h"

// Reads `width` x `height` pixels of `surface` (bottom-up rows of 3 x width bytes, pixels
// blue, green, red), logs "Color Adjust R:%d ..." and returns a new top-down picture of the
// same size with red, green, blue pixels and no row padding, allocated with malloc (the caller
// frees it). The balance, brightness and contrast are taken within -100..100. NULL when the
// memory cannot be had, or for a missing surface or settings or a size below one pixel.
BYTE* ColourAdjust(const BYTE* surface, LONG width, LONG height, const KeloprnExtT* settings);
