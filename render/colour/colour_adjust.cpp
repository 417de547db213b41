#include "colour/colour_adjust.h"

#include <cstdint>
#include <cstdlib>

#include "colour/clamp_table.h"
#include "debug/driver_log.h"

namespace {

constexpr LONG kAdjustLimit = 100;

// The settings as the adjustment uses them. Values outside -100..100 are taken at the nearer
// limit: every index into the clamp table then stays inside it.
struct Adjustment {
  LONG red, green, blue, bright, contrast;
  bool mono;
};

LONG AdjustKeep(LONG value) { return value < -kAdjustLimit ? -kAdjustLimit : value > kAdjustLimit ? kAdjustLimit : value; }

// One channel's balance for every byte value: value + offset clamped to 0..255. An offset of
// 0 gives the identity, so a channel without balance needs no test per pixel.
struct BalanceTable {
  BYTE value[256];
};

BalanceTable BalanceTableBuild(const ClampTable* clamp, LONG offset) {
  BalanceTable table;
  for (int v = 0; v < 256; ++v) table.value[v] = ClampTableAt(clamp, v + static_cast<int>(offset));
  return table;
}

// Visits every surface pixel once in output order: output row i is surface row height-1-i;
// `map` gets red, green, blue and the output pixel.
template <typename PixelMap>
void SurfaceConvert(const BYTE* surface, BYTE* picture, LONG width, LONG height, PixelMap map) {
  const size_t rowBytes = 3 * static_cast<size_t>(width);
  for (LONG row = 0; row < height; ++row) {
    const BYTE* source = surface + static_cast<size_t>(height - 1 - row) * rowBytes;
    BYTE* target = picture + static_cast<size_t>(row) * rowBytes;
    for (LONG x = 0; x < width; ++x, source += 3, target += 3) map(source[2], source[1], source[0], target);
  }
}

void PixelsCopy(const BYTE* surface, BYTE* picture, LONG width, LONG height) {
  SurfaceConvert(surface, picture, width, height, [](BYTE r, BYTE g, BYTE b, BYTE* out) {
    out[0] = r;
    out[1] = g;
    out[2] = b;
  });
}

// The balance alone; near-white pixels (every channel at least 250) keep their colour.
void PixelsBalance(const BYTE* surface, BYTE* picture, LONG width, LONG height, const Adjustment& adjust) {
  const ClampTable* clamp = ClampTableGet();
  const BalanceTable red = BalanceTableBuild(clamp, adjust.red);
  const BalanceTable green = BalanceTableBuild(clamp, adjust.green);
  const BalanceTable blue = BalanceTableBuild(clamp, adjust.blue);
  SurfaceConvert(surface, picture, width, height, [&](BYTE r, BYTE g, BYTE b, BYTE* out) {
    const bool nearWhite = r >= 250 && g >= 250 && b >= 250;
    out[0] = nearWhite ? r : red.value[r];
    out[1] = nearWhite ? g : green.value[g];
    out[2] = nearWhite ? b : blue.value[b];
  });
}

// Brightness and contrast of one balanced pixel on its luminance. The order of operations and
// the precision of every intermediate (double products, float results) decide the output bytes.
template <bool kMono>
void LuminancePixel(const ClampTable* clamp, double r, double g, double b, double k, float bright, BYTE* out) {
  const float y = static_cast<float>((0.587 * g + 0.299 * r) + 0.114 * b);
  float level = static_cast<float>(static_cast<double>(y - 128.0f) * k) + y + bright;
  if constexpr (kMono) {
    const BYTE grey = ClampTableAt(clamp, static_cast<int>(level));
    out[0] = grey;
    out[1] = grey;
    out[2] = grey;
  } else {
    const double cb = static_cast<float>(0.5 * b - (0.331 * g + 0.169 * r));
    const double cr = static_cast<float>((0.5 * r - 0.419 * g) - 0.081 * b);
    if (level < 0.0f) {
      level = 0.0f;
    } else if (level >= 256.0f) {
      level = 255.99f;
    }
    const double luma = level;
    out[0] = ClampTableAt(clamp, static_cast<int>(cr * 1.4075 + luma));
    out[1] = ClampTableAt(clamp, static_cast<int>((luma - cb * 0.3455) - cr * 0.7169));
    out[2] = ClampTableAt(clamp, static_cast<int>(cb * 1.779 + luma));
  }
}

// Balance, then brightness and contrast on the luminance.
template <bool kMono>
void PixelsLuminance(const BYTE* surface, BYTE* picture, LONG width, LONG height, const Adjustment& adjust) {
  const ClampTable* clamp = ClampTableGet();
  const BalanceTable red = BalanceTableBuild(clamp, adjust.red);
  const BalanceTable green = BalanceTableBuild(clamp, adjust.green);
  const BalanceTable blue = BalanceTableBuild(clamp, adjust.blue);
  const double k = static_cast<double>(adjust.contrast) / 120.0;
  const float bright = static_cast<float>(adjust.bright);
  // Pages are mostly runs of one colour (paper, fills, text): the last pixel's result is kept.
  uint32_t lastKey = UINT32_MAX;
  BYTE last[3] = {0, 0, 0};
  SurfaceConvert(surface, picture, width, height, [&](BYTE r0, BYTE g0, BYTE b0, BYTE* out) {
    const uint32_t key = static_cast<uint32_t>(r0) << 16 | static_cast<uint32_t>(g0) << 8 | b0;
    if (key != lastKey) {
      lastKey = key;
      LuminancePixel<kMono>(clamp, red.value[r0], green.value[g0], blue.value[b0], k, bright, last);
    }
    out[0] = last[0];
    out[1] = last[1];
    out[2] = last[2];
  });
}

}  // namespace

BYTE* ColourAdjust(const BYTE* surface, LONG width, LONG height, const KeloprnExtT* settings) {
  if (settings == NULL) return NULL;
  DriverLog("Color Adjust R:%d G:%d B:%d Bright:%d Contrast:%d Color:%d\n", settings->ColorR, settings->ColorG, settings->ColorB,
            settings->Bright, settings->Contrast, settings->Mono);
  if (surface == NULL || width <= 0 || height <= 0) return NULL;
  if (static_cast<size_t>(width) > SIZE_MAX / 3 / static_cast<size_t>(height)) return NULL;
  BYTE* picture = static_cast<BYTE*>(std::malloc(3 * static_cast<size_t>(width) * static_cast<size_t>(height)));
  if (picture == NULL) return NULL;

  const Adjustment adjust = {AdjustKeep(settings->ColorR), AdjustKeep(settings->ColorG),   AdjustKeep(settings->ColorB),
                             AdjustKeep(settings->Bright), AdjustKeep(settings->Contrast), settings->Mono != 0};
  if (adjust.bright != 0 || adjust.contrast != 0 || adjust.mono) {
    if (adjust.mono) {
      PixelsLuminance<true>(surface, picture, width, height, adjust);
    } else {
      PixelsLuminance<false>(surface, picture, width, height, adjust);
    }
  } else if (adjust.red != 0 || adjust.green != 0 || adjust.blue != 0) {
    PixelsBalance(surface, picture, width, height, adjust);
  } else {
    PixelsCopy(surface, picture, width, height);
  }
  return picture;
}
