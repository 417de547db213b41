// Decoding one image of an icon or cursor resource: a bitmap of twice the picture's height
// (the colours, then a 1-bit mask where 1 is transparent), or a PNG stream.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "win32/base.h"

namespace kelo::platform {

struct IconImage {
  LONG width = 0;
  LONG height = 0;
  std::vector<uint32_t> pixels;  // top row first, 0xAARRGGBB
};

// Nothing for a damaged image or a PNG stream (not taken).
std::optional<IconImage> IconImageDecode(std::span<const BYTE> image);

}  // namespace kelo::platform
