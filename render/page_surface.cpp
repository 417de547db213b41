// The page surface: one 24-bit bitmap per device record, drawn into by the engine and
// whitened before every page.
#include <string.h>

#include "pdev.h"

namespace {

constexpr FLONG kHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_LINETO | HOOK_COPYBITS;
constexpr ULONG kWhite = 0xFFFFFF;

// Every byte of the bitmap's storage set to 0xFF.
BOOL SurfaceWhiten(HSURF surface) {
  SURFOBJ* so = EngLockSurface(surface);
  if (so == NULL) return FALSE;
  memset(so->pvBits, 0xFF, so->cjBits);
  EngUnlockSurface(so);
  return TRUE;
}

}  // namespace

// User margins as large as the printable area leave no page: such a surface is refused
// rather than made of a size that wrapped around.
extern "C" HSURF APIENTRY DrvEnableSurface(DHPDEV dhpdev) {
  PDEV* pdev = reinterpret_cast<PDEV*>(dhpdev);
  if (!PdevIsValid(pdev)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return NULL;
  }
  if (pdev->surfaceWidth <= 0 || pdev->surfaceHeight <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return NULL;
  }
  const SIZEL size = {pdev->surfaceWidth, pdev->surfaceHeight};
  // The width is a multiple of 4, so rows of 3-byte pixels need no padding.
  HBITMAP bitmap = EngCreateBitmap(size, size.cx * 3, BMF_24BPP, BMF_NOZEROINIT, NULL);
  if (bitmap == NULL) return NULL;
  HSURF surface = reinterpret_cast<HSURF>(bitmap);
  if (!SurfaceWhiten(surface) || !EngAssociateSurface(surface, pdev->hdev, kHooks)) {
    const DWORD error = GetLastError();
    EngDeleteSurface(surface);
    SetLastError(error);
    return NULL;
  }
  pdev->surface = surface;
  return surface;
}

extern "C" VOID APIENTRY DrvDisableSurface(DHPDEV dhpdev) {
  PDEV* pdev = reinterpret_cast<PDEV*>(dhpdev);
  if (!PdevIsValid(pdev) || pdev->surface == NULL) return;
  EngDeleteSurface(pdev->surface);
  pdev->surface = NULL;
}

extern "C" BOOL APIENTRY DrvStartPage(SURFOBJ* pso) {
  PDEV* pdev = PdevFromSurface(pso);
  if (pdev == NULL) return FALSE;
  RECTL page = {0, 0, pdev->surfaceWidth, pdev->surfaceHeight};
  return EngEraseSurface(pso, &page, kWhite);
}
