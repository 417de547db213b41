// Debug pictures: the page after a step of its processing, as an uncompressed BMP file for a
// technician to look at.
#pragma once

#include "win32.h"

// Writes "c:\temp\kelo_%03d.bmp", numbered by a process-wide counter that goes up on every
// call, written or not. `pixels` holds `height` rows of `rowBytes` bytes, bottom row first,
// 3 bytes a pixel in blue-green-red order. A file that cannot be created is skipped.
void DebugPictureWrite(const BYTE* pixels, DWORD rowBytes, LONG width, LONG height);
