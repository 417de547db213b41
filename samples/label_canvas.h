// The pictures of the samples: an RGB canvas with smooth-edged shapes, a built-in bitmap
// font and PNG output, shared by the sample label and the product picture.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace kelo::samples {

struct Colour {
  std::uint8_t r, g, b;
};

Colour Mix(Colour a, Colour b, double t);

class Canvas {
 public:
  Canvas(int width, int height);

  void Blend(int x, int y, Colour colour, double coverage);
  void Rectangle(int x0, int y0, int x1, int y1, Colour colour);
  // Fills the part of the box (x0, y0)-(x1, y1) where `inside` holds, with smooth edges; the
  // colour may vary with the position.
  void Shape(int x0, int y0, int x1, int y1, const std::function<bool(double, double)>& inside,
             const std::function<Colour(double, double)>& paint);
  void Text(int x, int y, int scale, std::string_view text, Colour colour);
  static int TextWidth(std::string_view text, int scale);
  bool Write(const char* path) const;
  // A 24-bit bottom-up Windows bitmap file (BMP), as resource scripts and the extension's
  // read-only data hold pictures.
  bool WriteBmp(const char* path) const;

  int width() const { return width_; }
  int height() const { return height_; }
  // Rows top to bottom, each pixel R, G, B.
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> pixels_;
};

bool InRoundedRect(double x, double y, double x0, double y0, double x1, double y1, double radius);
bool InEllipse(double x, double y, double cx, double cy, double rx, double ry, double turn);
std::function<Colour(double, double)> Solid(Colour colour);

}  // namespace kelo::samples
