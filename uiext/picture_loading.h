// The product picture of the Label and About pages, from the picture module "zunares.dll".
#pragma once

#include "win32.h"

constexpr int kPictureControlSide = 300;
constexpr WORD kProductBitmapId = 103;

// The picture's size on a page `pageWidth` pixels wide: twice the bitmap above 1000, as it is
// up to 800, else one and a half times.
SIZE PictureZoomedSize(int pageWidth, SIZE bitmap);

// A copy of `bitmap` (of size `source`) stretched to `size`, compatible with the screen; null
// when it cannot be made.
HBITMAP ScreenBitmapStretched(HBITMAP bitmap, SIZE source, SIZE size);

// Makes `picture` 300 by 300 at its place on `page` and shows the zoomed product picture in
// it; without the picture module the control stays empty. `startText` is the first log line.
void LoadPagePicture(HWND page, HWND picture, const char* startText);
