// DrvSendPage: the engine has finished drawing a page, and the page goes to the job as one
// page record (the page output procedure is page/page_pipeline).
#include "page/page_pipeline.h"
#include "pdev.h"

namespace {

// The bottom row of the device's own page surface: a 24-bit bitmap of the device's size,
// bottom-up, rows of exactly 3 x width bytes. NULL for a surface object of any other shape,
// whose bytes the page would misread.
const BYTE* SurfaceBottomRow(const SURFOBJ* so, const PDEV* pdev) {
  const LONG width = pdev->surfaceWidth;
  const LONG height = pdev->surfaceHeight;
  if (so->iBitmapFormat != BMF_24BPP || so->pvScan0 == NULL || so->sizlBitmap.cx != width || so->sizlBitmap.cy != height || width <= 0 ||
      height <= 0 || so->lDelta != -3 * width) {
    return NULL;
  }
  return static_cast<const BYTE*>(so->pvScan0) + static_cast<LONG_PTR>(height - 1) * so->lDelta;
}

}  // namespace

extern "C" BOOL APIENTRY DrvSendPage(SURFOBJ* pso) {
  PDEV* pdev = PdevFromSurface(pso);
  if (pdev == NULL) return FALSE;
  const BYTE* surface = SurfaceBottomRow(pso, pdev);
  if (surface == NULL) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  const PageInput page = {pdev->printer,
                          &pdev->settings,
                          static_cast<LONG>(pdev->resolution),
                          pdev->geometry.printableWidth,
                          pdev->geometry.printableLength,
                          surface,
                          pdev->surfaceWidth,
                          pdev->surfaceHeight};
  return PagePipelineRun(&page);
}
