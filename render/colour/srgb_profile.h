// The built-in sRGB profile, built the way the colour engine's own sRGB constructor does it.
#pragma once

#include <lcms2.h>

// A new sRGB profile, or NULL after logging the step that failed. The caller closes it.
cmsHPROFILE SrgbProfileBuild(void);
