// PNG files as the pictures `kelo print` draws: any PNG colour type and depth read as 24-bit
// blue-green-red rows, top row first, each row padded to whole 32-bit words, as a
// device-independent bitmap wants them. Transparency is laid over white paper.
#pragma once

#include <string>
#include <vector>

#include "win32.h"

namespace kelo::cli {

struct DibPicture {
  LONG width = 0;
  LONG height = 0;
  size_t rowBytes = 0;
  std::vector<BYTE> rows;  // height x rowBytes

  // The header StretchDIBits takes for these rows (a negative height: top row first).
  BITMAPINFO Info() const;
};

// The largest picture read: a side of at most 32767 pixels and at most 256 MiB of rows, so
// that a file's claims cannot make us allocate without bound.
inline constexpr LONG kDibPictureMaxSide = 32767;
inline constexpr size_t kDibPictureMaxBytes = size_t{256} << 20;

// Checks that `path` is a whole PNG of a size we take, reading its header and the heads of
// its chunks; its size, or false with `error` saying what the file is instead: missing, a
// directory, empty, not a PNG, a truncated PNG or a damaged one.
bool DibPictureProbe(const std::string& path, LONG* width, LONG* height, std::string* error);

// Reads the whole picture; false with `error`.
bool DibPictureRead(const std::string& path, DibPicture* picture, std::string* error);

}  // namespace kelo::cli
