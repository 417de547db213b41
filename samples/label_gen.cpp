// Draws the project's sample label: a 100 x 100 mm product label at 300 dpi (1181 x 1181
// pixels) with a coloured header band, a logo, large and small text in a built-in bitmap
// font, a colour swatch row with a grey ramp, a barcode-like strip and a border. The picture
// it writes is committed as samples/label-100x100.png, so printing it needs no run of this.
//
// usage: label_gen OUTPUT.png
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "label_canvas.h"

namespace kelo::samples {
namespace {

constexpr int kSide = 1181;  // 100 mm at 300 dpi

constexpr Colour kWhite{255, 255, 255};
constexpr Colour kCream{255, 244, 220};
constexpr Colour kBerry{200, 16, 46};
constexpr Colour kDeepRed{163, 18, 42};
constexpr Colour kOrange{232, 89, 26};
constexpr Colour kLeaf{46, 139, 62};
constexpr Colour kForest{31, 94, 59};
constexpr Colour kInk{58, 26, 20};

void BorderDraw(Canvas& canvas) {
  canvas.Shape(
      0, 0, kSide, kSide,
      [](double x, double y) {
        return InRoundedRect(x, y, 18, 18, kSide - 18, kSide - 18, 44) && !InRoundedRect(x, y, 28, 28, kSide - 28, kSide - 28, 34);
      },
      Solid(kForest));
}

void HeaderDraw(Canvas& canvas) {
  canvas.Shape(
      40, 40, kSide - 40, 330, [](double x, double y) { return InRoundedRect(x, y, 40, 40, kSide - 40, 330, 26); },
      [](double x, double) { return Mix(kDeepRed, kOrange, (x - 40) / (kSide - 80)); });
  // The logo: a fruit with a leaf on a cream badge.
  // clang-format off
  canvas.Shape(70, 70, 300, 300, [](double x, double y) { return InEllipse(x, y, 185, 185, 112, 112, 0); }, Solid(kCream));
  canvas.Shape(110, 120, 260, 280, [](double x, double y) { return InEllipse(x, y, 185, 205, 64, 70, 0); }, Solid(kBerry));
  canvas.Shape(130, 80, 260, 170, [](double x, double y) { return InEllipse(x, y, 212, 125, 40, 16, -0.55); }, Solid(kLeaf));
  canvas.Shape(178, 100, 196, 150, [](double x, double y) { return x >= 182 && x < 190 && y >= 108 && y < 142; }, Solid(kForest));
  // clang-format on
  for (int seed = 0; seed < 9; ++seed) {
    const double sx = 160 + (seed % 3) * 25, sy = 185 + (seed / 3) * 30;
    canvas.Shape(
        static_cast<int>(sx) - 6, static_cast<int>(sy) - 8, static_cast<int>(sx) + 6, static_cast<int>(sy) + 8,
        [sx, sy](double x, double y) { return InEllipse(x, y, sx, sy, 3.5, 6, 0); }, Solid(kCream));
  }
  canvas.Text(336, 86, 13, "ORCHARD", {110, 10, 24});
  canvas.Text(330, 80, 13, "ORCHARD", kWhite);
  canvas.Text(334, 210, 6, "FINE PRESERVES", kCream);
  // A tag at the band's right end.
  canvas.Shape(
      900, 96, 1114, 274,
      [](double x, double y) { return InRoundedRect(x, y, 904, 100, 1110, 270, 20) && !InRoundedRect(x, y, 912, 108, 1102, 262, 13); },
      Solid(kCream));
  canvas.Text(1007 - Canvas::TextWidth("SMALL", 6) / 2, 131, 6, "SMALL", kCream);
  canvas.Text(1007 - Canvas::TextWidth("BATCH", 6) / 2, 197, 6, "BATCH", kCream);
}

void BodyDraw(Canvas& canvas) {
  const std::string_view title = "STRAWBERRY JAM";
  canvas.Text((kSide - Canvas::TextWidth(title, 10)) / 2, 366, 10, title, kInk);
  canvas.Rectangle(80, 466, kSide - 80, 471, kDeepRed);
  const std::string_view lines[] = {"NET WT 340 G (12 OZ)", "INGREDIENTS: STRAWBERRIES, CANE SUGAR,", "LEMON JUICE, FRUIT PECTIN.",
                                    "REFRIGERATE AFTER OPENING."};
  int y = 496;
  for (std::string_view line : lines) {
    canvas.Text(80, y, 4, line, kInk);
    y += 45;
  }
}

void SwatchesDraw(Canvas& canvas) {
  const Colour swatches[] = {{0, 174, 239}, {236, 0, 140}, {255, 242, 0}, {20, 20, 20},
                             {237, 28, 36}, {0, 166, 81},  {46, 49, 146}, {128, 128, 128}};
  const int left = 80, width = kSide - 160, gap = 14;
  const int side = (width - gap * 7) / 8;
  for (int i = 0; i < 8; ++i) {
    const int x = left + i * (side + gap);
    canvas.Shape(
        x, 690, x + side, 790, [x, side](double px, double py) { return InRoundedRect(px, py, x, 690, x + side, 790, 10); },
        Solid(swatches[i]));
  }
  for (int x = left; x < kSide - left; ++x) {
    const auto level = static_cast<std::uint8_t>((x - left) * 255 / (width - 1));
    canvas.Rectangle(x, 804, x + 1, 834, {level, level, level});
  }
}

// Bars and spaces of one to four modules from a fixed sequence, framed by taller guard bars.
void BarcodeDraw(Canvas& canvas) {
  constexpr int kModule = 7, kLeft = 150, kRight = kSide - 150, kTop = 870, kBottom = 1020;
  std::uint32_t state = 20261214u;
  int x = kLeft;
  auto guard = [&] {
    for (int i = 0; i < 3; ++i) {
      if (i % 2 == 0) canvas.Rectangle(x, kTop, x + kModule, kBottom + 22, {0, 0, 0});
      x += kModule;
    }
  };
  guard();
  bool bar = false;
  while (x < kRight - 4 * kModule) {
    state = state * 1664525u + 1013904223u;
    const int modules = 1 + static_cast<int>((state >> 24) % 4);
    const int end = std::min(x + modules * kModule, kRight - 3 * kModule);
    if (bar) canvas.Rectangle(x, kTop, end, kBottom, {0, 0, 0});
    x = end;
    bar = !bar;
  }
  x = kRight - 3 * kModule;
  guard();
  const std::string_view digits = "0 12345 67890 5";
  canvas.Text((kSide - Canvas::TextWidth(digits, 4)) / 2, kBottom + 30, 4, digits, {0, 0, 0});
}

void FooterDraw(Canvas& canvas) {
  const std::string_view footer = "BATCH 2612-A    BEST BEFORE 12/2027";
  canvas.Text((kSide - Canvas::TextWidth(footer, 3)) / 2, 1106, 3, footer, kForest);
}

}  // namespace
}  // namespace kelo::samples

int main(int argc, char** argv) {
  using namespace kelo::samples;
  if (argc != 2) {
    std::fprintf(stderr, "usage: label_gen OUTPUT.png\n");
    return 2;
  }
  Canvas canvas(kSide, kSide);
  BorderDraw(canvas);
  HeaderDraw(canvas);
  BodyDraw(canvas);
  SwatchesDraw(canvas);
  BarcodeDraw(canvas);
  FooterDraw(canvas);
  return canvas.Write(argv[1]) ? 0 : 1;
}
