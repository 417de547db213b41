/*
 * Reads a PNG into a flat array of 0xRRGGBB values by painting it onto an RGB24 cairo surface. It
 * then counts the pixels whose red, green or blue channel differs from a reference by more than a
 * tolerance.
 */
#include "picture_compare.h"

#include <cairo.h>

#include <cstdlib>

namespace kelo::testing {

std::optional<RgbPicture> PngRead(const std::string& hostPath) {
  cairo_surface_t* png = cairo_image_surface_create_from_png(hostPath.c_str());
  std::optional<RgbPicture> picture;
  if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS) {
    const int width = cairo_image_surface_get_width(png), height = cairo_image_surface_get_height(png);
    // Painting onto an RGB24 surface gives every pixel an opaque colour, whatever alpha the PNG
    // holds.
    cairo_surface_t* rgb = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(rgb);
    cairo_set_source_surface(cr, png, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Flushing makes the pixel data current before it is read directly.
    cairo_surface_flush(rgb);
    picture.emplace();
    picture->width = width;
    picture->height = height;
    const int stride = cairo_image_surface_get_stride(rgb);
    const unsigned char* data = cairo_image_surface_get_data(rgb);
    for (int y = 0; y < height; ++y) {
      // Rows lie stride bytes apart, which may be more than width times four, so each row is
      // located by stride.
      const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride));
      // The mask drops the unused top byte of cairo's 32-bit pixel word.
      for (int x = 0; x < width; ++x) picture->pixels.push_back(row[x] & 0xFFFFFF);
    }
    cairo_surface_destroy(rgb);
  }
  cairo_surface_destroy(png);
  return picture;
}

size_t PixelsDiffering(const std::vector<uint32_t>& picture, const std::vector<uint32_t>& reference, int channelTolerance) {
  size_t differing = 0;
  // Only the common prefix of the two arrays is compared.
  for (size_t i = 0; i < picture.size() && i < reference.size(); ++i) {
    for (int shift : {0, 8, 16}) {
      const int a = static_cast<int>((picture[i] >> shift) & 0xFF), b = static_cast<int>((reference[i] >> shift) & 0xFF);
      // With a tolerance of 40, red values of 200 and 245 differ by 45 and count. The break counts
      // a pixel once even when several channels differ.
      if (std::abs(a - b) > channelTolerance) {
        ++differing;
        break;
      }
    }
  }
  return differing;
}

}  // namespace kelo::testing
