// The version resource: a tree of blocks, each a length, a value length, a type (binary or
// text), a key and a value, then its children; everything DWORD-aligned from the start.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "win32/base.h"

namespace kelo::platform {

struct VersionValue {
  const BYTE* data = nullptr;
  UINT length = 0;  // bytes for a binary value; characters with the terminator for text
};

// The value at path ("\", "\VarFileInfo\Translation", "\StringFileInfo\040904b0\FileVersion"),
// keys compared without regard to case; nothing when the path names no value or the tree is
// damaged on the way to it.
std::optional<VersionValue> VersionBlockQuery(std::span<const BYTE> block, std::u16string_view path);

}  // namespace kelo::platform
