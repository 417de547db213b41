// Bitmap surfaces: rows of pixels the engine draws on, with the SURFOBJ drivers see. A
// SURFOBJ pointer is accepted only while the engine knows it, so a driver's stale or made-up
// pointer is refused instead of followed.
#pragma once

#include <memory>

#include "engine/engine_handles.h"
#include "engine/pixel_view.h"
#include "win32/ddi.h"

namespace kelo::platform {

struct Surface : EngineObject {
  ~Surface() override;

  SURFOBJ obj{};
  std::unique_ptr<BYTE[]> storage;  // the engine's rows; none when they are the caller's
  FLONG hooks = 0;                  // drawing calls the associated driver takes over
  int bytesPerPixel = 0;

  PixelView Pixels() const;
};

// A surface of the given size and format (BMF_24BPP or BMF_32BPP) with its handle, as
// EngCreateBitmap promises; null with the last error when it cannot be made.
std::shared_ptr<Surface> SurfaceCreate(SIZEL size, LONG stride, ULONG format, FLONG flags, PVOID bits);

// The live surface behind a SURFOBJ or a handle; null with ERROR_INVALID_PARAMETER or
// ERROR_INVALID_HANDLE.
std::shared_ptr<Surface> SurfaceFromObject(const SURFOBJ* pso);
std::shared_ptr<Surface> SurfaceFromHandle(HSURF handle);

// EngLockSurface and EngUnlockSurface: a locked surface outlives its handle until unlocked.
SURFOBJ* SurfaceLock(HSURF handle);
void SurfaceUnlock(SURFOBJ* pso);

}  // namespace kelo::platform
