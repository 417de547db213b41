// The engine's one font: fixed-pitch glyphs of 5 x 7 pixels in cells of 6 x 8, for the
// printable ASCII characters; every other character shows as an empty box.
#pragma once

#include <array>

#include "win32/base.h"

namespace kelo::platform {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;
inline constexpr int kCellWidth = 6;
inline constexpr int kCellHeight = 8;

// The glyph's rows, top first; bit 4 of a row is its leftmost pixel.
std::array<BYTE, kGlyphHeight> BuiltinGlyph(char16_t character);

}  // namespace kelo::platform
