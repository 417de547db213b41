// PNG files of RGB pictures, through libpng.
#pragma once

#include <cstdint>
#include <string>

namespace kelo::sim {

// Writes a width x height RGB picture (rows top first, 3 bytes a pixel, no row padding) as an
// 8-bit RGB PNG at `path`. False with `error` on failure.
bool PngWriteRgb(const std::string& path, std::uint32_t width, std::uint32_t height, const std::uint8_t* rgb, std::string* error);

}  // namespace kelo::sim
