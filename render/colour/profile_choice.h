// Which ICC profiles a page is converted with: the driver package's output profile for the
// label material and print quality, or a profile file the user picked.
#pragma once

#include "win32.h"

typedef struct {
  char output[1024];  // the output profile's path (transform and log)
  char input[1024];   // the input profile's path (log only: the input is the built-in sRGB)
} ProfilePaths;

// Fills `paths` for `cmsMode` (2 custom profile, else by material), the material `mediaType`,
// the custom profile `cmsProfile` and the quality level (1 draft .. 4 high). A custom profile
// that cannot be opened for reading is logged and replaced by the material's profile. A
// quality outside 1..4 gives an output path that names no profile file.
void ProfilesChoose(DWORD cmsMode, LONG mediaType, const char* cmsProfile, LONG quality, ProfilePaths* paths);
