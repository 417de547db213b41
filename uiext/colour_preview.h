// The arithmetic of the Appearance page's After picture: the colour balance, the conversion to
// luminance and chrominance and back with brightness and contrast (or to grey), and the print
// quality's pattern, on the page state's pixel buffers (24-bit rows, bottom-up, each pixel
// blue, green, red). No window is involved, so tests and benchmarks run it as it is.
//
// The precision of each step is fixed (single or double precision, as written in
// colour_preview.cpp) and the file is built without floating-point contraction, so that the
// picture is the same on every build.
#pragma once

#include "sheet/dlg_sheet_data.h"

// The sample picture: a complete 24-bit BMP file of 240 x 159 pixels in read-only data.
constexpr size_t kPreviewPictureBytes = 114534;
extern const BYTE kPreviewPicture[kPreviewPictureBytes];

// 256 zeros, 0..255, 256 times 255: through a pointer to its middle, any index from -256 to
// 511 gives the value clamped to 0..255.
constexpr size_t kRangeLimitBytes = 768;
const BYTE* RangeLimitBuild(BYTE (&table)[kRangeLimitBytes]);

// Copies the rows of a 24-bit BMP file image into the state's source pixels (bottom-up) and
// allocates its working pixels. FALSE, with nothing allocated, for an image that is not an
// uncompressed 24-bit bitmap inside `size` bytes, or when memory runs out.
BOOL PreviewPixelsLoad(AppearancePageState* state, const BYTE* bmpFile, size_t size);
// Releases the source, working and luminance buffers.
void PreviewPixelsRelease(AppearancePageState* state);

// Recomputes the working pixels from the source pixels and the state's values. The luminance
// buffer is kept while brightness, contrast or monochrome is in use and is recomputed only
// when the balance changed (or `force`); it is released when all three return to 0.
void PreviewRender(AppearancePageState* state, const BYTE* rangeLimit, BOOL force);
