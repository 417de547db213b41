/*
 * Turns the 24-bit preview picture into the After picture in three stages. First the colour
 * balance takes the source rows to the working rows. Then, when brightness, contrast or monochrome
 * is set, the pixels make a round trip through a float luma and chroma buffer. Last comes the
 * quality dot pattern. PreviewPixelsLoad must run first; PreviewRender does nothing without its
 * buffers, and PreviewPixelsRelease frees them along with the float buffer. Between calls the
 * state keeps the float buffer and the last balance in PreviewR, PreviewG and PreviewB, so a
 * brightness or contrast move runs only the way back. A balance move or force also redoes the
 * forward stages.
 */
#include "colour_preview.h"

#include <string.h>

namespace {

// A pixel whose three channels are all 250 or more keeps its colour under any balance.
constexpr BYTE kNearWhite = 250;
// The contrast slider is divided by this: 60 gives a factor of 0.5, and -100 gives about -0.83.
constexpr double kContrastScale = 120.0;
// The valid index range around the pointer from RangeLimitBuild.
constexpr int kRangeLowest = -256;
constexpr int kRangeHighest = 511;

// Rows are padded to whole 4-byte words: width 240 gives 720 bytes, and width 3 gives 9 bytes
// rounded up to 12.
size_t RowStride(DWORD width) { return ((static_cast<size_t>(width) * 24 + 31) / 32) * 4; }

BYTE Clamped(int value) { return static_cast<BYTE>(value < 0 ? 0 : value > 255 ? 255 : value); }

// A lookup that never leaves the table, whatever the arithmetic gave.
BYTE Limited(const BYTE* rangeLimit, int index) {
  // Indices are pinned to -256..511 before the lookup, so 600 reads index 511, which holds 255.
  return rangeLimit[index < kRangeLowest ? kRangeLowest : index > kRangeHighest ? kRangeHighest : index];
}

template <typename PixelFunction>
void EachPixel(const AppearancePageState* state, PixelFunction function) {
  const size_t stride = state->PictureStride;
  for (DWORD row = 0; row < state->PictureHeight; ++row) {
    for (DWORD column = 0; column < state->PictureWidth; ++column) {
      // The offset of the pixel's blue byte. Row padding is never visited.
      function(static_cast<size_t>(row) * stride + static_cast<size_t>(column) * 3, row, column);
    }
  }
}

// Source to working pixels with the red, green and blue adjustments; near-white pixels stay.
void ColourBalance(AppearancePageState* state) {
  const BYTE* source = state->SourcePixels;
  BYTE* working = state->WorkingPixels;
  const INT red = state->ColorR, green = state->ColorG, blue = state->ColorB;
  EachPixel(state, [&](size_t at, DWORD, DWORD) {
    const BYTE b = source[at], g = source[at + 1], r = source[at + 2];
    // The source is copied first, so near-white pixels and unadjusted channels keep their source
    // values.
    working[at] = b;
    working[at + 1] = g;
    working[at + 2] = r;
    if (b >= kNearWhite && g >= kNearWhite && r >= kNearWhite) return;
    // Each channel is clamped on its own: blue 200 with +100 gives 255, and with -100 gives 100.
    if (blue != 0) working[at] = Clamped(b + blue);
    if (green != 0) working[at + 1] = Clamped(g + green);
    if (red != 0) working[at + 2] = Clamped(r + red);
  });
}

void BalanceOrCopy(AppearancePageState* state) {
  if (state->ColorR != 0 || state->ColorG != 0 || state->ColorB != 0) {
    ColourBalance(state);
  } else {
    // With no balance the rows are copied whole, padding included.
    memcpy(state->WorkingPixels, state->SourcePixels, state->PictureStride * state->PictureHeight);
  }
}

void LumaChromaConvert(AppearancePageState* state) {
  const BYTE* working = state->WorkingPixels;
  float* out = state->LumaChroma;
  const DWORD width = state->PictureWidth;
  EachPixel(state, [&](size_t at, DWORD row, DWORD column) {
    const double b = working[at], g = working[at + 1], r = working[at + 2];
    float* yuv = out + 3 * (static_cast<size_t>(row) * width + column);
    // Pure white (255, 255, 255) gives luma 255 and both chroma values 0, because each chroma
    // row's weights sum to zero.
    yuv[0] = static_cast<float>(0.587 * g + 0.299 * r + 0.114 * b);
    yuv[1] = static_cast<float>(0.5 * b - (0.169 * r + 0.331 * g));
    yuv[2] = static_cast<float>(0.5 * r - 0.419 * g - 0.081 * b);
  });
}

void LumaChromaBack(AppearancePageState* state, const BYTE* rangeLimit) {
  BYTE* working = state->WorkingPixels;
  const float* in = state->LumaChroma;
  const DWORD width = state->PictureWidth;
  const double contrast = state->Contrast / kContrastScale;
  const float bright = static_cast<float>(state->Bright);
  const BOOL mono = state->Mono != 0;
  EachPixel(state, [&](size_t at, DWORD row, DWORD column) {
    const float* yuv = in + 3 * (static_cast<size_t>(row) * width + column);
    const float luma = yuv[0];
    // Contrast pushes luma away from 128: luma 200 with factor 0.5 gives 36, so toned is 236 plus
    // the brightness.
    const float tone = static_cast<float>(static_cast<double>(luma - 128.0f) * contrast);
    float toned = tone + luma + bright;
    if (mono) {
      // Monochrome skips the clamp below and relies on the lookup: toned 300 reads 255 and -40
      // reads 0.
      const BYTE grey = Limited(rangeLimit, static_cast<int>(toned));
      working[at] = working[at + 1] = working[at + 2] = grey;
      return;
    }
    // Luma is clamped to 0..255 before the chroma is added back, so a colour pixel's brightness
    // cannot overshoot before the lookup clamps each channel.
    toned = toned < 0.0f ? 0.0f : toned > 255.0f ? 255.0f : toned;
    const double y = toned, u = yuv[1], v = yuv[2];
    working[at] = Limited(rangeLimit, static_cast<int>(y + 1.779 * u));
    working[at + 1] = Limited(rangeLimit, static_cast<int>(y - 0.3455 * u - 0.7169 * v));
    working[at + 2] = Limited(rangeLimit, static_cast<int>(y + 1.4075 * v));
  });
}

// Every pixel whose row plus column is divisible by 5 - quality turns white.
void QualityPattern(AppearancePageState* state) {
  // Quality 0 adds no pattern; 1, 2 and 3 use periods 4, 3 and 2. With period 2, half the pixels
  // turn white in a checkerboard.
  if (state->QualityIdx < 1 || state->QualityIdx > 3) return;
  const DWORD period = static_cast<DWORD>(5 - state->QualityIdx);
  BYTE* working = state->WorkingPixels;
  EachPixel(state, [&](size_t at, DWORD row, DWORD column) {
    if ((row + column) % period == 0) working[at] = working[at + 1] = working[at + 2] = 255;
  });
}

void LumaChromaRelease(AppearancePageState* state) {
  if (state->LumaChroma != NULL) LocalFree(state->LumaChroma);
  state->LumaChroma = NULL;
}

}  // namespace

const BYTE* RangeLimitBuild(BYTE (&table)[kRangeLimitBytes]) {
  // Writes 768 bytes. Through the returned pointer, indices -256 to -1 read 0, 0 to 255 read the
  // index itself, and 256 to 511 read 255.
  memset(table, 0, 256);
  for (int i = 0; i < 256; ++i) table[256 + i] = static_cast<BYTE>(i);
  memset(table + 512, 255, 256);
  return table + 256;
}

BOOL PreviewPixelsLoad(AppearancePageState* state, const BYTE* bmpFile, size_t size) {
  BITMAPFILEHEADER file;
  BITMAPINFOHEADER info;
  // A buffer too short for both headers is refused before either header is read.
  if (size < sizeof file + sizeof info) return FALSE;
  memcpy(&file, bmpFile, sizeof file);
  memcpy(&info, bmpFile + sizeof file, sizeof info);
  // Only uncompressed 24-bit, single-plane bitmaps with a positive width and a non-zero height are
  // accepted.
  if (file.bfType != 0x4D42 || info.biBitCount != 24 || info.biCompression != BI_RGB || info.biWidth <= 0 || info.biHeight == 0 ||
      info.biPlanes != 1) {
    return FALSE;
  }
  const DWORD width = static_cast<DWORD>(info.biWidth);
  // A negative height marks top-down rows; its size is the absolute value, taken through LONGLONG.
  const DWORD height = static_cast<DWORD>(info.biHeight < 0 ? -static_cast<LONGLONG>(info.biHeight) : info.biHeight);
  const size_t stride = RowStride(width);
  const size_t bytes = stride * height;
  // The pixel rows must fit between bfOffBits and the end of the buffer. Subtracting instead of
  // adding keeps the check from overflowing.
  if (file.bfOffBits > size || size - file.bfOffBits < bytes) return FALSE;
  auto* source = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, bytes));
  auto* working = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, bytes));
  // Both buffers are kept or neither is, and the state is left untouched on failure.
  if (source == NULL || working == NULL) {
    if (source != NULL) LocalFree(source);
    if (working != NULL) LocalFree(working);
    return FALSE;
  }
  const BYTE* rows = bmpFile + file.bfOffBits;
  for (DWORD row = 0; row < height; ++row) {
    // A top-down image is turned over, so that the copy is always bottom-up.
    const DWORD from = info.biHeight < 0 ? height - 1 - row : row;
    memcpy(source + row * stride, rows + from * stride, stride);
  }
  // The state changes only after every check and copy has succeeded.
  state->SourcePixels = source;
  state->WorkingPixels = working;
  state->PictureWidth = width;
  state->PictureStride = static_cast<DWORD>(stride);
  state->PictureHeight = height;
  return TRUE;
}

void PreviewPixelsRelease(AppearancePageState* state) {
  if (state->SourcePixels != NULL) LocalFree(state->SourcePixels);
  if (state->WorkingPixels != NULL) LocalFree(state->WorkingPixels);
  state->SourcePixels = NULL;
  state->WorkingPixels = NULL;
  // The float buffer depends on this picture's size, so it is freed with the picture.
  LumaChromaRelease(state);
}

void PreviewRender(AppearancePageState* state, const BYTE* rangeLimit, BOOL force) {
  if (state->SourcePixels == NULL || state->WorkingPixels == NULL) return;
  // With no tone change the float buffer is not needed. Freeing it means the next tone change
  // rebuilds it from the current balance.
  if (state->Bright == 0 && state->Contrast == 0 && state->Mono == 0) {
    LumaChromaRelease(state);
    BalanceOrCopy(state);
  } else {
    // Compared with the balance of the last render, not with the slider's previous value.
    const BOOL balanceChanged = state->ColorR != state->PreviewR || state->ColorG != state->PreviewG || state->ColorB != state->PreviewB;
    if (state->LumaChroma == NULL) {
      state->LumaChroma =
          static_cast<float*>(LocalAlloc(LMEM_FIXED, 3 * sizeof(float) * static_cast<size_t>(state->PictureWidth) * state->PictureHeight));
      if (state->LumaChroma == NULL) return;  // no preview rather than no page
      // A new buffer is filled from the current balance, whether or not the balance has changed.
      BalanceOrCopy(state);
      LumaChromaConvert(state);
    } else if (balanceChanged || force) {
      // ColourBalance also copies the unadjusted channels, so a zero balance here gives the same
      // rows as a copy.
      ColourBalance(state);
      LumaChromaConvert(state);
    }
    // The way back runs on every tone render; this is the only stage a brightness or contrast move
    // repeats.
    LumaChromaBack(state, rangeLimit);
  }
  // The pattern comes after both paths, so it is drawn over the final colours.
  QualityPattern(state);
  // Recorded on every completed render, so the next call compares against what is on screen.
  state->PreviewR = state->ColorR;
  state->PreviewG = state->ColorG;
  state->PreviewB = state->ColorB;
}
