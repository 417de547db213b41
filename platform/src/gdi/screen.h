// The screen of the headless system: its size, the desktop bitmap that GetDC(NULL) draws on,
// and what GetDeviceCaps tells of display contexts (screen, windows and memory).
#pragma once

#include "win32/gdi.h"
#include "win32/ddi.h"

namespace kelo::platform {

inline constexpr int kScreenWidth = 1024;
inline constexpr int kScreenHeight = 768;
inline constexpr int kScreenDpi = 96;

// The process's one desktop bitmap, made on first use and filled with the desktop colour;
// it lives as long as the process. Null only when memory runs out.
HBITMAP ScreenBitmap();

// A 32-bit, 96-dpi raster display of the screen's size, as display contexts report it.
GDIINFO DisplayGdiInfo();

}  // namespace kelo::platform
