// The screen of the headless system: its size, the desktop bitmap that GetDC(NULL) draws on,
// and what GetDeviceCaps tells of display contexts (screen, windows and memory).
#pragma once

#include <cstdint>

#include "win32/gdi.h"
#include "win32/ddi.h"

namespace kelo::platform {

inline constexpr int kScreenWidth = 1024;
inline constexpr int kScreenHeight = 768;
inline constexpr int kScreenDpi = 96;

// The process's one desktop bitmap, made on first use and filled with the desktop colour;
// it lives as long as the process. Null only when memory runs out.
HBITMAP ScreenBitmap();

// A new 32-bit bitmap of the given size, every pixel `rgb` (0xRRGGBB): what a display
// context draws on. Null when memory runs out.
HBITMAP DisplayBitmapMake(LONG width, LONG height, uint32_t rgb);

// A 32-bit, 96-dpi raster display of the screen's size, as display contexts report it.
GDIINFO DisplayGdiInfo();

}  // namespace kelo::platform
