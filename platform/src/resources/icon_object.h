// Icons and cursors: a picture with transparency, from a module's icon or cursor resource,
// or one of the system's own (IDI_..., IDC_...), which are known by their number only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/engine_handles.h"
#include "resources/resource_directory.h"
#include "win32/resources.h"

namespace kelo::platform {

struct IconObject : EngineObject {
  bool cursor = false;
  bool shared = false;
  WORD systemId = 0;  // IDI_... or IDC_... number for the system's own; 0 for a module's
  LONG width = 0;
  LONG height = 0;
  POINT hotSpot{};               // cursors only
  std::vector<uint32_t> pixels;  // top row first, 0xAARRGGBB; empty for the system's own
};

// The icon or cursor behind a handle; null with ERROR_INVALID_HANDLE.
std::shared_ptr<const IconObject> IconFromHandle(HICON icon);

// The icon (or cursor) group resource `name` of the directory, with the image nearest to
// size (0: 32) decoded; null with the last error set when missing or damaged. A shared load
// gives the same handle for the same resource every time.
HICON IconLoad(const ResourceDirectory& directory, const ResName& name, bool cursor, int width, int height, bool shared);

// The system's icon or cursor with that number (one handle each); null with
// ERROR_RESOURCE_NAME_NOT_FOUND for an unknown number.
HICON IconSystem(WORD id, bool cursor);

// Destroys an icon made without sharing; shared and system ones stay and report success.
bool IconDestroy(HICON icon);

}  // namespace kelo::platform
