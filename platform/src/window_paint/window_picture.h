// Pictures of whole windows: the painter's entry for the window system. A picture (frame and
// elements, see picture_elements.h) becomes pixels and a PNG file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "window_paint/picture_elements.h"

namespace kelo::platform::paint {

struct PictureImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // top row first, 0xRRGGBB

  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

// Draws the frame, the dialog face in its client area and every element; the image has the
// frame's size (empty for an empty frame).
PictureImage PictureRender(const Picture& picture);

// PNG files of images; false when the file cannot be written or read as a PNG.
bool PictureImageWritePng(const PictureImage& image, const std::string& hostPath);
std::optional<PictureImage> PictureImageReadPng(const std::string& hostPath);

// Renders and writes in one step.
bool PictureWritePng(const Picture& picture, const std::string& hostPath);

}  // namespace kelo::platform::paint
