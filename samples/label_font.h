// A 5 x 7 bitmap font for the sample label: capitals, digits and the few signs a product
// label needs. Each glyph is seven rows of five cells, '#' inked.
#pragma once

#include <array>
#include <string_view>

namespace kelo::samples {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;

struct Glyph {
  char character;
  std::array<std::string_view, kGlyphHeight> rows;
};

// The glyph of `character` (lower case is drawn as upper case); null for one the font lacks.
const Glyph* GlyphFind(char character);

}  // namespace kelo::samples
