// Draws the product picture of the property pages: a desktop colour label printer, 150 x 150
// pixels, with a label coming out of its front slot. The picture it writes is committed as
// uiext/resources/zunares_product.bmp (bitmap 103 of the picture module), so building the
// module needs no run of this.
//
// usage: product_picture_gen OUTPUT.bmp
#include <cstdio>

#include "label_canvas.h"

namespace kelo::samples {
namespace {

constexpr int kSide = 150;

constexpr Colour kBody{214, 218, 224};
constexpr Colour kBodyShade{168, 174, 184};
constexpr Colour kLid{52, 60, 74};
constexpr Colour kLidEdge{86, 96, 112};
constexpr Colour kSlot{24, 26, 32};
constexpr Colour kPaper{255, 255, 255};
constexpr Colour kRoll{246, 240, 226};
constexpr Colour kButton{0, 120, 200};
constexpr Colour kLamp{40, 190, 80};
constexpr Colour kBerry{200, 16, 46};
constexpr Colour kOrange{232, 89, 26};
constexpr Colour kLeaf{46, 139, 62};
constexpr Colour kInk{58, 26, 20};

void BodyDraw(Canvas& canvas) {
  // Shadow, body, and the darker base strip.
  canvas.Shape(
      14, 60, 140, 126, [](double x, double y) { return InRoundedRect(x, y, 16, 62, 140, 126, 12); }, Solid(kBodyShade));
  canvas.Shape(
      10, 56, 136, 122, [](double x, double y) { return InRoundedRect(x, y, 10, 56, 136, 122, 12); },
      [](double, double y) { return Mix(kBody, kBodyShade, (y - 56) / 90); });
  canvas.Rectangle(14, 112, 132, 116, kBodyShade);
}

void LidDraw(Canvas& canvas) {
  canvas.Shape(
      10, 30, 136, 66, [](double x, double y) { return InRoundedRect(x, y, 10, 30, 136, 66, 14); },
      [](double, double y) { return Mix(kLidEdge, kLid, (y - 30) / 36); });
  // The window onto the label roll.
  canvas.Shape(
      26, 36, 96, 58, [](double x, double y) { return InRoundedRect(x, y, 26, 36, 96, 58, 6); }, Solid(kLidEdge));
  canvas.Shape(
      30, 38, 92, 58, [](double x, double y) { return InEllipse(x, y, 61, 52, 28, 11, 0); }, Solid(kRoll));
  canvas.Shape(
      50, 46, 72, 58, [](double x, double y) { return InEllipse(x, y, 61, 52, 9, 4, 0); }, Solid(kBodyShade));
}

void PanelDraw(Canvas& canvas) {
  canvas.Shape(
      104, 70, 126, 92, [](double x, double y) { return InEllipse(x, y, 115, 81, 9, 9, 0); }, Solid(kButton));
  canvas.Shape(
      106, 96, 124, 104, [](double x, double y) { return InEllipse(x, y, 115, 100, 3, 3, 0); }, Solid(kLamp));
}

// The front slot, and a printed label leaving it with the cutter's line across.
void LabelDraw(Canvas& canvas) {
  canvas.Rectangle(22, 76, 96, 82, kSlot);
  canvas.Rectangle(28, 80, 90, 146, kPaper);
  canvas.Rectangle(28, 80, 29, 146, kBodyShade);
  canvas.Rectangle(89, 80, 90, 146, kBodyShade);
  canvas.Shape(
      32, 86, 86, 104, [](double x, double y) { return InRoundedRect(x, y, 32, 86, 86, 104, 4); },
      [](double x, double) { return Mix(kBerry, kOrange, (x - 32) / 54); });
  canvas.Shape(
      36, 88, 50, 102, [](double x, double y) { return InEllipse(x, y, 43, 96, 5, 5.5, 0); }, Solid(kPaper));
  canvas.Shape(
      40, 86, 50, 92, [](double x, double y) { return InEllipse(x, y, 45, 89, 4, 1.6, -0.55); }, Solid(kLeaf));
  canvas.Text(54, 92, 1, "JAM", kPaper);
  canvas.Rectangle(34, 110, 84, 112, kInk);
  canvas.Rectangle(34, 116, 72, 118, kInk);
  for (int x = 36, bar = 0; x < 82; x += 2, ++bar) {
    if (bar % 3 != 1) canvas.Rectangle(x, 124, x + 1, 138, kInk);
  }
}

}  // namespace
}  // namespace kelo::samples

int main(int argc, char** argv) {
  using namespace kelo::samples;
  if (argc != 2) {
    std::fprintf(stderr, "usage: product_picture_gen OUTPUT.bmp\n");
    return 2;
  }
  Canvas canvas(kSide, kSide);
  BodyDraw(canvas);
  LidDraw(canvas);
  PanelDraw(canvas);
  LabelDraw(canvas);
  return canvas.WriteBmp(argv[1]) ? 0 : 1;
}
