// Decoding a packed device-independent bitmap (header, colour masks or table, rows), as
// bitmap resources hold it, into plain 32-bit pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "win32/base.h"

namespace kelo::platform {

struct DibPixels {
  LONG width = 0;
  LONG height = 0;
  // Top row first; each pixel 0xAARRGGBB (blue in the low byte, as the 32-bit DIB layout).
  // The top byte is the source's fourth byte for plain 32-bit pictures, else 0.
  std::vector<uint32_t> pixels;
};

// 1, 4 and 8 bits with a colour table, 16 bits (5-5-5 or masks), 24 bits and 32 bits (plain
// or masks). Nothing when the header is damaged, a table or row reaches past the end of
// bytes, or the kind (compressed rows) is not taken.
std::optional<DibPixels> DibDecode(std::span<const BYTE> packed);
// The same for a picture held in two parts, as programs pass one: `info` with the header and
// its masks or colour table, `rows` with the rows.
std::optional<DibPixels> DibDecodeParts(std::span<const BYTE> info, std::span<const BYTE> rows);

}  // namespace kelo::platform
