/*
 * Writes a packed RGB buffer as a PNG file through libpng's simplified image API.
 */
#include "png_file.h"

#include <png.h>

namespace kelo::sim {

bool PngWriteRgb(const std::string& path, std::uint32_t width, std::uint32_t height, const std::uint8_t* rgb, std::string* error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGB;
  // A row stride of 0 tells libpng that rows are packed at width times 3 bytes.
  if (png_image_write_to_file(&image, path.c_str(), 0, rgb, 0, nullptr) == 0) {
    *error = "PNG " + path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace kelo::sim
