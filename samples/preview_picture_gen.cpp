// Draws the sample picture of the Appearance page's Before and After previews, 240 x 159
// pixels: sky, skin, foliage, a white label, colour patches and a grey ramp, so that balance,
// brightness and contrast changes all show. The picture it writes is committed as
// uiext/resources/preview_picture.bmp, which the extension carries in its read-only data.
//
// usage: preview_picture_gen OUTPUT.bmp
#include <cstdio>

#include "label_canvas.h"

namespace kelo::samples {
namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 159;

constexpr Colour kSkyTop{52, 112, 196};
constexpr Colour kSkyLow{176, 214, 244};
constexpr Colour kSun{255, 214, 74};
constexpr Colour kHill{58, 140, 66};
constexpr Colour kHillShade{30, 92, 44};
constexpr Colour kSkin{236, 188, 156};
constexpr Colour kSkinShade{204, 146, 116};
constexpr Colour kHair{84, 54, 36};
constexpr Colour kEye{40, 32, 30};
constexpr Colour kLips{196, 82, 86};
constexpr Colour kShirt{40, 84, 160};
constexpr Colour kPaper{255, 255, 255};
constexpr Colour kBerry{200, 16, 46};
constexpr Colour kOrange{232, 89, 26};
constexpr Colour kInk{58, 26, 20};
constexpr Colour kPatches[] = {{220, 30, 36}, {40, 170, 60}, {30, 70, 200}, {0, 170, 220}, {210, 40, 150}, {250, 220, 30}};

void LandscapeDraw(Canvas& canvas) {
  canvas.Shape(
      0, 0, kWidth, 118, [](double, double) { return true; }, [](double, double y) { return Mix(kSkyTop, kSkyLow, y / 118); });
  canvas.Shape(
      184, 8, 220, 44, [](double x, double y) { return InEllipse(x, y, 202, 26, 15, 15, 0); }, Solid(kSun));
  canvas.Shape(
      0, 70, kWidth, 118, [](double x, double y) { return InEllipse(x, y, 150, 124, 150, 46, 0); },
      [](double, double y) { return Mix(kHill, kHillShade, (y - 78) / 40); });
}

void PortraitDraw(Canvas& canvas) {
  canvas.Shape(
      24, 92, 100, 118, [](double x, double y) { return InEllipse(x, y, 62, 122, 36, 26, 0); }, Solid(kShirt));
  canvas.Shape(
      34, 20, 90, 60, [](double x, double y) { return InEllipse(x, y, 62, 46, 27, 27, 0); }, Solid(kHair));
  canvas.Shape(
      38, 30, 86, 100, [](double x, double y) { return InEllipse(x, y, 62, 64, 22, 29, 0); },
      [](double x, double) { return Mix(kSkin, kSkinShade, (x - 40) / 60); });
  canvas.Shape(
      48, 56, 58, 64, [](double x, double y) { return InEllipse(x, y, 53, 60, 3.5, 2.5, 0); }, Solid(kEye));
  canvas.Shape(
      66, 56, 76, 64, [](double x, double y) { return InEllipse(x, y, 71, 60, 3.5, 2.5, 0); }, Solid(kEye));
  canvas.Shape(
      52, 76, 72, 84, [](double x, double y) { return InEllipse(x, y, 62, 80, 8, 3, 0); }, Solid(kLips));
}

// A white label with a coloured band: its paper stays white under any balance.
void LabelDraw(Canvas& canvas) {
  canvas.Shape(
      128, 52, 222, 112, [](double x, double y) { return InRoundedRect(x, y, 128, 52, 222, 112, 6); }, Solid(kPaper));
  canvas.Shape(
      134, 58, 216, 80, [](double x, double y) { return InRoundedRect(x, y, 134, 58, 216, 80, 4); },
      [](double x, double) { return Mix(kBerry, kOrange, (x - 134) / 82); });
  canvas.Text(160, 65, 1, "JAM", kPaper);
  canvas.Rectangle(138, 88, 206, 90, kInk);
  canvas.Rectangle(138, 96, 188, 98, kInk);
}

void PatchesAndRampDraw(Canvas& canvas) {
  const int patch = kWidth / 6;
  for (int i = 0; i < 6; ++i) canvas.Rectangle(i * patch, 118, (i + 1) * patch, 136, kPatches[i]);
  constexpr int kSteps = 12;
  for (int i = 0; i < kSteps; ++i) {
    const auto level = static_cast<std::uint8_t>(i * 255 / (kSteps - 1));
    canvas.Rectangle(i * kWidth / kSteps, 136, (i + 1) * kWidth / kSteps, kHeight, {level, level, level});
  }
}

}  // namespace
}  // namespace kelo::samples

int main(int argc, char** argv) {
  using namespace kelo::samples;
  if (argc != 2) {
    std::fprintf(stderr, "usage: preview_picture_gen OUTPUT.bmp\n");
    return 2;
  }
  Canvas canvas(kWidth, kHeight);
  LandscapeDraw(canvas);
  PortraitDraw(canvas);
  LabelDraw(canvas);
  PatchesAndRampDraw(canvas);
  return canvas.WriteBmp(argv[1]) ? 0 : 1;
}
