// Palettes (HPALETTE): how a device's colour indices stand for colours.
#pragma once

#include <memory>

#include "engine/colour_format.h"
#include "engine/engine_handles.h"

namespace kelo::platform {

struct Palette : EngineObject {
  ColourFormat format;
};

// The palette's format; nothing (ERROR_INVALID_HANDLE) for a handle that is not a palette.
std::shared_ptr<Palette> PaletteGet(HPALETTE palette);

}  // namespace kelo::platform
