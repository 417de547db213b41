// DrvSendPage: the engine has finished drawing a page. Until the page output is built, a
// finished page only has its device checked and nothing reaches the job.
#include "pdev.h"

extern "C" BOOL APIENTRY DrvSendPage(SURFOBJ* pso) { return PdevFromSurface(pso) != NULL; }
