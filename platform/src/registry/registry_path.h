// Subkey paths: names joined by "\", relative to an open key.
#pragma once

#include <string_view>
#include <vector>

#include "win32/base.h"

namespace kelo::platform {

// A key name: 1 to 255 units, no "\".
bool RegistryKeyNameIsValid(std::u16string_view name);

// Splits a subkey path into its names. An empty path has none; one trailing "\" is allowed.
// A leading or doubled "\" gives ERROR_BAD_PATHNAME, a name too long ERROR_INVALID_PARAMETER.
LSTATUS RegistryPathSplit(std::u16string_view path, std::vector<std::u16string_view>& names);

}  // namespace kelo::platform
