// Finding one resource of a module by type and name, the step every resource call begins with.
#pragma once

#include <optional>
#include <span>

#include "resources/resource_directory.h"

namespace kelo::platform {

// The entry, or null with the last error set (bad module, damaged resources, not found).
const ResEntry* ResourceLookup(HMODULE module, const ResName& type, const ResName& name, std::optional<WORD> language = std::nullopt);

// The bytes of a resource, or nothing with the last error set.
std::optional<std::span<const BYTE>> ResourceBytes(HMODULE module, WORD type, const ResName& name);

}  // namespace kelo::platform
