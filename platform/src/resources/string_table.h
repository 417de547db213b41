// String tables: strings are kept in blocks of 16, block (id / 16) + 1 holding ids
// 16 * (block - 1) to 16 * block - 1, each string a count of UTF-16 units and the units.
#pragma once

#include <optional>
#include <string_view>

#include "win32/base.h"

namespace kelo::platform {

// The string with that id, pointing into the module's resources; nothing with the last
// error set when the module has no such string (an empty string counts as missing).
std::optional<std::u16string_view> StringTableFind(HMODULE module, UINT id);

}  // namespace kelo::platform
