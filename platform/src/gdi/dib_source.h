// A program's device-independent bitmap as an engine surface over the program's own rows,
// for the duration of one call. 24-bit and 32-bit pictures are taken, the latter with or
// without colour masks.
#pragma once

#include <memory>

#include "engine/colour_format.h"
#include "engine/surface.h"

namespace kelo::platform {

class DibSource {
 public:
  DibSource() = default;
  ~DibSource();
  DibSource(const DibSource&) = delete;
  DibSource& operator=(const DibSource&) = delete;

  // Checks the header and wraps the rows; false with ERROR_INVALID_PARAMETER for a header
  // that describes no picture, ERROR_NOT_SUPPORTED for a kind of picture not taken.
  bool Open(const BITMAPINFO* info, const VOID* bits);

  SURFOBJ* Object() const { return &surface_->obj; }
  const ColourFormat& Colours() const { return colours_; }
  LONG Width() const { return surface_->obj.sizlBitmap.cx; }
  LONG Height() const { return surface_->obj.sizlBitmap.cy; }
  bool BottomUp() const { return bottomUp_; }

 private:
  std::shared_ptr<Surface> surface_;
  ColourFormat colours_;
  bool bottomUp_ = true;
};

}  // namespace kelo::platform
