#include "picture_place.h"

namespace kelo::cli {
namespace {

constexpr long long kPictureDpi = 300;

// a x b / c rounded to the nearest whole number, for positive values.
LONG ScaleRound(long long a, long long b, long long c) { return static_cast<LONG>((a * b + c / 2) / c); }

}  // namespace

PicturePlace PictureFit(LONG pictureWidth, LONG pictureHeight, LONG areaWidth, LONG areaHeight) {
  PicturePlace place{0, 0, areaWidth, areaHeight};
  // Compare the aspects without division: the picture is relatively wider than the area
  // when pw / ph > aw / ah.
  if (static_cast<long long>(pictureWidth) * areaHeight > static_cast<long long>(areaWidth) * pictureHeight) {
    place.height = ScaleRound(pictureHeight, areaWidth, pictureWidth);
  } else {
    place.width = ScaleRound(pictureWidth, areaHeight, pictureHeight);
  }
  place.x = (areaWidth - place.width) / 2;
  place.y = (areaHeight - place.height) / 2;
  return place;
}

PicturePlace PictureActualSize(LONG pictureWidth, LONG pictureHeight, LONG deviceDpi) {
  return {0, 0, ScaleRound(pictureWidth, deviceDpi, kPictureDpi), ScaleRound(pictureHeight, deviceDpi, kPictureDpi)};
}

}  // namespace kelo::cli
