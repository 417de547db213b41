// EngCheckAbort: whether the document being drawn was given up.
#include "engine/engine_device.h"
#include "engine/surface.h"

using namespace kelo::platform;

extern "C" {

// A surface of no device (a plain bitmap) is never aborted.
KELO_IMPORT BOOL APIENTRY EngCheckAbort(SURFOBJ* pso) {
  auto surface = SurfaceFromObject(pso);
  if (!surface) return FALSE;
  auto device = std::dynamic_pointer_cast<EngineDevice>(EngineHandleGet(surface->obj.hdev));
  return device && EngineDeviceAborted(*device) ? TRUE : FALSE;
}

}  // extern "C"
