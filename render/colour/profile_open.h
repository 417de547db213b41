// Opening an ICC profile file by its Windows path through the system's own file calls, so
// that the path means the same file to the colour engine as to the rest of the driver.
#pragma once

#include <lcms2.h>

// The profile in the file at `path`, or NULL when the file cannot be read, is larger than any
// profile the driver ships (64 MiB) or is no ICC profile. The caller closes it.
cmsHPROFILE ProfileOpen(const char* path);
