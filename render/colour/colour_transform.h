// The page's colour management: the working picture from sRGB to the printer's own RGB
// through the chosen output profile.
#pragma once

#include "win32.h"

#define COLOUR_TRANSFORM_OK 0
#define COLOUR_TRANSFORM_NO_INPUT_PROFILE (-1)
#define COLOUR_TRANSFORM_NOT_SUPPORTED (-2)

// Converts `pixelCount` red-green-blue pixels of `source` into `destination` with the
// built-in sRGB profile as input and the profile file `outputProfilePath` as output
// (saturation intent, black-point compensation). Returns 0 with `destination` filled, -1 when
// the sRGB profile cannot be built, -2 when the output profile gives no transform (missing,
// unreadable, not ICC, not RGB); `destination` is then untouched. `source` never changes.
// `cmsMode` only goes to the log.
int ColourTransform(BYTE* destination, const BYTE* source, DWORD pixelCount, const char* outputProfilePath, DWORD cmsMode);
