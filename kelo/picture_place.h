// Where `kelo print` draws a picture on the printable area.
#pragma once

#include "win32.h"

namespace kelo::cli {

struct PicturePlace {
  LONG x, y, width, height;  // device pixels
};

// Scaled to fit the area, keeping the picture's aspect, centred.
PicturePlace PictureFit(LONG pictureWidth, LONG pictureHeight, LONG areaWidth, LONG areaHeight);

// At the picture's own size taken as 300 dots per inch, from the area's top-left corner, on a
// device of `deviceDpi` dots per inch. What lies beyond the area is cut off by the device.
PicturePlace PictureActualSize(LONG pictureWidth, LONG pictureHeight, LONG deviceDpi);

}  // namespace kelo::cli
