// Start and end of a document: the job stream has nothing of its own there, so both only
// check that the device is usable.
#include "pdev.h"

extern "C" BOOL APIENTRY DrvStartDoc(SURFOBJ* pso, LPWSTR, DWORD) { return PdevFromSurface(pso) != NULL; }

extern "C" BOOL APIENTRY DrvEndDoc(SURFOBJ* pso, FLONG) { return PdevFromSurface(pso) != NULL; }
