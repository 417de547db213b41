// The exported calls that make, lock, associate and delete bitmap surfaces.
#include "engine/engine_device.h"
#include "engine/surface.h"
#include "win32/errors.h"

using namespace kelo::platform;

extern "C" {

// Returns the new surface's own handle as the bitmap handle, or null when SurfaceCreate yields no
// surface.
KELO_IMPORT HBITMAP APIENTRY EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits) {
  auto surface = SurfaceCreate(sizl, lWidth, iFormat, fl, pvBits);
  return surface ? reinterpret_cast<HBITMAP>(surface->obj.hsurf) : nullptr;
}

KELO_IMPORT BOOL APIENTRY EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks) {
  auto surface = SurfaceFromHandle(hsurf);
  if (!surface) return FALSE;
  auto device = EngineDeviceGet(hdev);
  if (!device) return FALSE;
  // Hooks are checked only after both handles resolve, and an unknown hook bit leaves the
  // surface's association unchanged.
  if (flHooks & ~static_cast<FLONG>(HOOK_FLAGS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Recording hdev is what lets EngCheckAbort reach the device from the surface later; dhpdev
  // takes the PDEV the device holds now, and a later change of device->pdev does not reach the
  // surface.
  surface->obj.hdev = hdev;
  surface->obj.dhpdev = device->pdev;
  surface->hooks = flHooks;
  return TRUE;
}

KELO_IMPORT BOOL APIENTRY EngDeleteSurface(HSURF hsurf) { return EngineHandleRemoveAs<Surface>(hsurf) ? TRUE : FALSE; }

KELO_IMPORT SURFOBJ* APIENTRY EngLockSurface(HSURF hsurf) { return SurfaceLock(hsurf); }

KELO_IMPORT VOID APIENTRY EngUnlockSurface(SURFOBJ* pso) { SurfaceUnlock(pso); }

}  // extern "C"
