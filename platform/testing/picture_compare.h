// Pictures compared with a tolerance: fonts on another machine may draw glyphs a little
// differently, so a picture matches its reference when few pixels differ by much.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelo::testing {

struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // top row first, 0xRRGGBB
};

// A PNG file at a host path, its pixels taken as opaque; nothing when it cannot be read.
std::optional<RgbPicture> PngRead(const std::string& hostPath);

// How many pixels differ by more than channelTolerance in any channel (pictures of one size).
size_t PixelsDiffering(const std::vector<uint32_t>& picture, const std::vector<uint32_t>& reference, int channelTolerance);

// What the window pictures allow: per channel, and the share of pixels that may differ.
inline constexpr int kPictureChannelTolerance = 40;
inline constexpr double kPictureDifferingShare = 0.03;

}  // namespace kelo::testing
