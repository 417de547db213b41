/*
 * Implements the RGB canvas declared in label_canvas.h: a white-filled byte buffer that every
 * drawing call changes only through Blend. Blend mixes a colour into one pixel by a coverage
 * weight. Rectangle blends at full coverage; Shape first counts how many of its 4 x 4 samples per
 * pixel fall inside, which gives smooth edges, and Text stamps glyph cells as rectangles. Once
 * drawing is done, Write encodes the buffer as a PNG through libpng, and WriteBmp builds the
 * bitmap file by hand.
 */
#include "label_canvas.h"

#include <png.h>

#include <cmath>
#include <cstdio>

#include "label_font.h"

namespace kelo::samples {
namespace {

constexpr int kSubsamples = 4;

}  // namespace

Colour Mix(Colour a, Colour b, double t) {
  // Linear interpolation per channel, rounded to the nearest value: x=200, y=0, t=0.25 gives 200 +
  // (-200)*0.25 = 150. The subtraction is done in int, so a negative difference works.
  auto channel = [t](std::uint8_t x, std::uint8_t y) { return static_cast<std::uint8_t>(std::lround(x + (y - x) * t)); };
  return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

// Every byte starts at 0xFF, so a new canvas is white.
Canvas::Canvas(int width, int height) : width_(width), height_(height), pixels_(static_cast<size_t>(width * height) * 3, 0xFF) {}

void Canvas::Blend(int x, int y, Colour colour, double coverage) {
  // Points off the canvas and zero coverage are dropped, so callers can draw shapes that reach
  // past the edges.
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0) return;
  std::uint8_t* pixel = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 3];
  const Colour mixed = Mix({pixel[0], pixel[1], pixel[2]}, colour, coverage);
  pixel[0] = mixed.r;
  pixel[1] = mixed.g;
  pixel[2] = mixed.b;
}

void Canvas::Rectangle(int x0, int y0, int x1, int y1, Colour colour) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) Blend(x, y, colour, 1.0);
  }
}

void Canvas::Shape(int x0, int y0, int x1, int y1, const std::function<bool(double, double)>& inside,
                   const std::function<Colour(double, double)>& paint) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      int hits = 0;
      for (int sy = 0; sy < kSubsamples; ++sy) {
        for (int sx = 0; sx < kSubsamples; ++sx) {
          // Samples sit at the centres of a 4 x 4 grid inside the pixel, offset by 0.125, 0.375,
          // 0.625 and 0.875.
          hits += inside(x + (sx + 0.5) / kSubsamples, y + (sy + 0.5) / kSubsamples) ? 1 : 0;
        }
      }
      // Coverage is hits/16: six inside samples blend at 0.375. The paint colour is taken once, at
      // the pixel centre.
      if (hits) Blend(x, y, paint(x + 0.5, y + 0.5), static_cast<double>(hits) / (kSubsamples * kSubsamples));
    }
  }
}

void Canvas::Text(int x, int y, int scale, std::string_view text, Colour colour) {
  for (char character : text) {
    if (const Glyph* glyph = GlyphFind(character)) {
      for (int row = 0; row < kGlyphHeight; ++row) {
        for (int column = 0; column < kGlyphWidth; ++column) {
          if (glyph->rows[static_cast<size_t>(row)][static_cast<size_t>(column)] == '#') {
            Rectangle(x + column * scale, y + row * scale, x + (column + 1) * scale, y + (row + 1) * scale, colour);
          }
        }
      }
    }
    // The advance is one column wider than the glyph, and it also applies to characters the font
    // lacks, so they leave a blank gap.
    x += (kGlyphWidth + 1) * scale;
  }
}

// This drops the trailing gap after the last glyph: "SMALL" at scale 6 gives 5*6*6 - 6 = 174.
int Canvas::TextWidth(std::string_view text, int scale) { return static_cast<int>(text.size()) * (kGlyphWidth + 1) * scale - scale; }

bool Canvas::Write(const char* path) const {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width_);
  image.height = static_cast<png_uint_32>(height_);
  image.format = PNG_FORMAT_RGB;
  // A row stride of 0 tells libpng that rows are packed at width*3 bytes.
  if (!png_image_write_to_file(&image, path, 0, pixels_.data(), 0, nullptr)) {
    std::fprintf(stderr, "label_gen: cannot write %s: %s\n", path, image.message);
    return false;
  }
  return true;
}

bool InRoundedRect(double x, double y, double x0, double y0, double x1, double y1, double radius) {
  if (x < x0 || y < y0 || x >= x1 || y >= y1) return false;
  // cx is positive only where x lies beyond the centre of a corner circle; elsewhere it is clamped
  // to 0.
  const double cx = std::fmax(x0 + radius - x, std::fmax(0.0, x - (x1 - radius)));
  const double cy = std::fmax(y0 + radius - y, std::fmax(0.0, y - (y1 - radius)));
  // The point is inside unless it is in a corner zone outside the circle. With box corner 0,0 and
  // radius 10, the point 2,2 gives cx=cy=8, and 128 > 100, so it is outside.
  return cx <= 0 || cy <= 0 || cx * cx + cy * cy <= radius * radius;
}

bool InEllipse(double x, double y, double cx, double cy, double rx, double ry, double turn) {
  const double c = std::cos(turn), s = std::sin(turn);
  // This rotates the offset by -turn into the ellipse's own axes.
  const double u = (x - cx) * c + (y - cy) * s, v = -(x - cx) * s + (y - cy) * c;
  return (u * u) / (rx * rx) + (v * v) / (ry * ry) <= 1.0;
}

std::function<Colour(double, double)> Solid(Colour colour) {
  return [colour](double, double) { return colour; };
}

namespace {

void Put16(std::vector<std::uint8_t>& out, unsigned value) {
  // Both helpers write little-endian, as the BMP header needs.
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, unsigned value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

}  // namespace

bool Canvas::WriteBmp(const char* path) const {
  const unsigned width = static_cast<unsigned>(width_), height = static_cast<unsigned>(height_);
  // Each row is padded to a multiple of 4 bytes: a width of 150 gives 450 bytes, rounded up to
  // 452.
  const unsigned stride = (width * 3 + 3) & ~3u;
  const unsigned pixelBytes = stride * height;
  std::vector<std::uint8_t> file;
  file.push_back('B');
  file.push_back('M');
  Put32(file, 14 + 40 + pixelBytes);
  Put32(file, 0);
  Put32(file, 14 + 40);
  Put32(file, 40);
  Put32(file, width);
  Put32(file, height);
  Put16(file, 1);
  Put16(file, 24);
  Put32(file, 0);  // BI_RGB
  Put32(file, pixelBytes);
  Put32(file, 2835);  // 72 dpi
  Put32(file, 2835);
  Put32(file, 0);
  Put32(file, 0);
  // BMP stores rows bottom-up, so the loop walks from the last row to the first and swaps RGB to
  // BGR.
  for (unsigned row = height; row-- > 0;) {
    const std::uint8_t* pixel = &pixels_[static_cast<size_t>(row) * width * 3];
    for (unsigned x = 0; x < width; ++x, pixel += 3) {
      file.push_back(pixel[2]);
      file.push_back(pixel[1]);
      file.push_back(pixel[0]);
    }
    for (unsigned pad = width * 3; pad < stride; ++pad) file.push_back(0);
  }
  std::FILE* out = std::fopen(path, "wb");
  const bool written = out && std::fwrite(file.data(), 1, file.size(), out) == file.size();
  // If fclose fails, the function returns false without printing a message.
  if (out && std::fclose(out) != 0) return false;
  if (!written) std::fprintf(stderr, "cannot write %s\n", path);
  return written;
}

}  // namespace kelo::samples
