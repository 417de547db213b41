// The colour adjustment: the pixel examples, an independent recomputation of the three paths
// on a varied picture, the layout change, the log line and defensive limits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "colour/colour_adjust.h"
#include "colour_test_support.h"

namespace {

// The channels are ints rather than bytes, so the oracle can hold values outside 0..255 until it
// clamps them.
struct Rgb {
  int r, g, b;
  // The defaulted equality lets EXPECT_EQ compare whole pixel vectors, and PrintTo below prints a
  // failing pixel as a triple.
  bool operator==(const Rgb&) const = default;
};

void PrintTo(const Rgb& c, std::ostream* os) { *os << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

struct Settings {
  LONG colourR = 0, colourG = 0, colourB = 0, bright = 0, contrast = 0, mono = 0;
};

// Only the six adjustment fields are set. Every other extension field stays zero.
KeloprnExtT ExtOf(const Settings& s) {
  KeloprnExtT ext{};
  ext.ColorR = s.colourR;
  ext.ColorG = s.colourG;
  ext.ColorB = s.colourB;
  ext.Bright = s.bright;
  ext.Contrast = s.contrast;
  ext.Mono = s.mono;
  return ext;
}

// A bottom-up blue-green-red surface of the pixels given top-down, row by row.
std::vector<BYTE> SurfaceOf(const std::vector<Rgb>& topDown, LONG width, LONG height) {
  // Three bytes a pixel with no row padding, so each surface row is exactly 3 × width bytes.
  std::vector<BYTE> surface(3 * topDown.size());
  for (LONG y = 0; y < height; ++y) {
    for (LONG x = 0; x < width; ++x) {
      const Rgb& c = topDown[y * width + x];
      // Top-down row y lands in surface row height − 1 − y. With height 2, the top row goes last.
      BYTE* p = &surface[3 * ((height - 1 - y) * width + x)];
      p[0] = static_cast<BYTE>(c.b);
      p[1] = static_cast<BYTE>(c.g);
      p[2] = static_cast<BYTE>(c.r);
    }
  }
  return surface;
}

// Runs the adjustment and returns the output pixels top-down.
std::vector<Rgb> Adjust(const std::vector<Rgb>& topDown, LONG width, LONG height, const Settings& settings) {
  const std::vector<BYTE> surface = SurfaceOf(topDown, width, height);
  const KeloprnExtT ext = ExtOf(settings);
  // The result is a new buffer that this test frees with std::free. Its pixels are read as
  // red-green-blue, top row first.
  BYTE* picture = ColourAdjust(surface.data(), width, height, &ext);
  EXPECT_NE(picture, nullptr);
  std::vector<Rgb> out;
  // The `picture &&` guard leaves `out` empty on a null result, so the comparisons fail as well as
  // the EXPECT above.
  for (size_t i = 0; picture && i < topDown.size(); ++i) out.push_back({picture[3 * i], picture[3 * i + 1], picture[3 * i + 2]});
  std::free(picture);
  return out;
}

// The oracle: the formulas written out plainly, with comparisons for clamping and a first
// pass that stores luminance and colour difference as floats.
int Clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

std::vector<Rgb> Oracle(const std::vector<Rgb>& in, const Settings& s) {
  std::vector<Rgb> out(in.size());
  // Any of brightness, contrast or mono selects the luminance path. Otherwise only the colour
  // balance applies.
  const bool luminance = s.bright != 0 || s.contrast != 0 || s.mono != 0;
  const bool balance = s.colourR != 0 || s.colourG != 0 || s.colourB != 0;
  if (!luminance) {
    for (size_t i = 0; i < in.size(); ++i) {
      Rgb c = in[i];
      // The balance-only path leaves a pixel alone when all three channels are 250 or more. The
      // luminance path below has no such exception.
      if (balance && !(c.r >= 250 && c.g >= 250 && c.b >= 250)) {
        if (s.colourB != 0) c.b = std::min(255, std::max(0, c.b + static_cast<int>(s.colourB)));
        if (s.colourG != 0) c.g = std::min(255, std::max(0, c.g + static_cast<int>(s.colourG)));
        if (s.colourR != 0) c.r = std::min(255, std::max(0, c.r + static_cast<int>(s.colourR)));
      }
      out[i] = c;
    }
    return out;
  }
  struct Ycc {
    float y, cb, cr;
  };
  std::vector<Ycc> ycc(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    int r = in[i].r, g = in[i].g, b = in[i].b;
    if (s.colourB != 0) b = Clamp(static_cast<int>(s.colourB) + b);
    if (s.colourG != 0) g = Clamp(static_cast<int>(s.colourG) + g);
    if (s.colourR != 0) r = Clamp(static_cast<int>(s.colourR) + r);
    // Y = 0.299R + 0.587G + 0.114B. For pure red, 255 × 0.299 = 76.245, which truncates to the 76
    // of MonoRed.
    ycc[i].y = static_cast<float>((0.587 * g + 0.299 * r) + 0.114 * b);
    ycc[i].cb = static_cast<float>(0.5 * b - (0.331 * g + 0.169 * r));
    ycc[i].cr = static_cast<float>((0.5 * r - 0.419 * g) - 0.081 * b);
  }
  // k = contrast / 120, so contrast 60 gives k = 0.5. For (200, 100, 50), Y = 124.2 and y = 124.2
  // − 3.8 × 0.5 = 122.3. With cb = −41.9 and cr = 54.05, that gives (198, 98, 47).
  const double k = static_cast<double>(s.contrast) / 120.0;
  for (size_t i = 0; i < in.size(); ++i) {
    const float difference = ycc[i].y - 128.0f;
    // The difference is multiplied in double and stored back as float. The results must match byte
    // for byte, so this order of rounding steps matters.
    const float product = static_cast<float>(static_cast<double>(difference) * k);
    float y = product + ycc[i].y;
    y = y + static_cast<float>(s.bright);
    // Mono takes the grey from y alone and ignores the colour differences. Clamp alone bounds it.
    if (s.mono == 1) {
      const int grey = Clamp(static_cast<int>(y));
      out[i] = {grey, grey, grey};
      continue;
    }
    if (y < 0.0f) y = 0.0f;
    // A y of 256 or more becomes 255.99, so it truncates to 255. White with Bright 10 has Y = 265
    // and cb = cr = 0, so it stays (255, 255, 255).
    if (y >= 256.0f) y = 255.99f;
    const double yd = static_cast<double>(y), cb = static_cast<double>(ycc[i].cb), cr = static_cast<double>(ycc[i].cr);
    // The colour differences can still push a channel past 0..255 even though y is bounded, hence
    // the Clamp on each channel.
    out[i] = {Clamp(static_cast<int>(cr * 1.4075 + yd)), Clamp(static_cast<int>((yd - cb * 0.3455) - cr * 0.7169)),
              Clamp(static_cast<int>(cb * 1.779 + yd))};
  }
  return out;
}

struct PixelCase {
  const char* name;
  Settings settings;
  Rgb in, expected;
};

class PixelExampleTest : public ::testing::TestWithParam<PixelCase> {};

// A 4 × 2 picture of one colour checks every position. The oracle comparison then ties each hand
// example to the formulas.
TEST_P(PixelExampleTest, GivesTheExpectedPixel) {
  const PixelCase& c = GetParam();
  // A 4 x 2 picture of the one colour: every pixel must come out the same.
  const std::vector<Rgb> picture(8, c.in);
  const std::vector<Rgb> out = Adjust(picture, 4, 2, c.settings);
  ASSERT_EQ(out.size(), 8u);
  for (const Rgb& pixel : out) EXPECT_EQ(pixel, c.expected);
  EXPECT_EQ(out, Oracle(picture, c.settings));
}

// The lambda names each instance after its `name` field, so a failure reports, for example,
// Examples/PixelExampleTest.Contrast60.
INSTANTIATE_TEST_SUITE_P(Examples, PixelExampleTest,
                         ::testing::Values(PixelCase{"AllZero", {}, {100, 150, 200}, {100, 150, 200}},
                                           PixelCase{"RedMinus50", {.colourR = -50}, {200, 100, 50}, {150, 100, 50}},
                                           PixelCase{"WhiteKeptNearWhite", {.colourR = -50}, {255, 255, 255}, {255, 255, 255}},
                                           PixelCase{"AllAtLeast250Kept", {.colourB = -20}, {250, 251, 252}, {250, 251, 252}},
                                           PixelCase{"OneBelow250Adjusted", {.colourB = -20}, {249, 251, 252}, {249, 251, 232}},
                                           PixelCase{"MonoRed", {.mono = 1}, {255, 0, 0}, {76, 76, 76}},
                                           PixelCase{"Bright20", {.bright = 20}, {200, 100, 50}, {220, 119, 69}},
                                           PixelCase{"Contrast60", {.contrast = 60}, {200, 100, 50}, {198, 98, 47}},
                                           PixelCase{"WhiteBright10", {.bright = 10}, {255, 255, 255}, {255, 255, 255}},
                                           PixelCase{"WhiteContrast100", {.contrast = 100}, {255, 255, 255}, {255, 255, 255}},
                                           PixelCase{"BlackContrast100", {.contrast = 100}, {0, 0, 0}, {0, 0, 0}},
                                           // Worked out by hand from the formulas.
                                           PixelCase{"GreyMono", {.mono = 1}, {128, 128, 128}, {128, 128, 128}},
                                           PixelCase{"BalanceClampsAtZero", {.colourG = -100}, {10, 60, 200}, {10, 0, 200}},
                                           PixelCase{"BalanceClampsAt255", {.colourR = 100}, {200, 10, 10}, {255, 10, 10}}),
                         [](const ::testing::TestParamInfo<PixelCase>& param) { return param.param.name; });

// A picture with every kind of pixel: ramps, near-white and near-black areas, noise.
std::vector<Rgb> VariedPicture(LONG width, LONG height, unsigned seed) {
  // The fixed seed repeats the same picture on every run.
  std::mt19937 random(seed);
  std::vector<Rgb> picture(static_cast<size_t>(width) * height);
  for (LONG y = 0; y < height; ++y) {
    for (LONG x = 0; x < width; ++x) {
      Rgb& c = picture[y * width + x];
      // Bands 16 columns wide cycle through four kinds: random pixels, near white 245..255 (which
      // straddles the 250 limit), near black 0..11, and ramps.
      const int band = (x / 16) % 4;
      if (band == 0) {
        c = {static_cast<int>(random() % 256), static_cast<int>(random() % 256), static_cast<int>(random() % 256)};
      } else if (band == 1) {
        c = {245 + static_cast<int>(random() % 11), 245 + static_cast<int>(random() % 11), 245 + static_cast<int>(random() % 11)};
      } else if (band == 2) {
        c = {static_cast<int>(random() % 12), static_cast<int>(random() % 12), static_cast<int>(random() % 12)};
      } else {
        c = {(x * 7) % 256, (y * 5) % 256, (x + y) % 256};
      }
    }
  }
  return picture;
}

TEST(ColourAdjustTest, EveryPathMatchesTheRecomputationOnAVariedPicture) {
  const LONG width = 96, height = 40;
  const std::vector<Rgb> picture = VariedPicture(width, height, 7);
  std::mt19937 random(11);
  // Each draw yields an integer in -100..100.
  auto any = [&random]() { return static_cast<LONG>(random() % 201) - 100; };
  // clang-format off
  std::vector<Settings> all = {{}, {.colourR = 13}, {.colourG = 100, .colourB = -100}, {.mono = 1}, {.bright = -100},
                               {.contrast = -100}, {.bright = 100, .contrast = 100}, {.colourR = -7, .mono = 1}};
  // clang-format on
  for (int i = 0; i < 24; ++i) {
    // Each round adds one fully random setting with mono 0 or 1, and one balance-only setting.
    // Together with the 8 fixed settings, that makes 56.
    all.push_back({any(), any(), any(), any(), any(), static_cast<LONG>(random() % 2)});
    all.push_back({any(), any(), any(), 0, 0, 0});
  }
  for (const Settings& s : all) {
    // The trace names the failing settings, since one picture serves them all.
    SCOPED_TRACE(::testing::Message() << "R " << s.colourR << " G " << s.colourG << " B " << s.colourB << " bright " << s.bright
                                      << " contrast " << s.contrast << " mono " << s.mono);
    EXPECT_EQ(Adjust(picture, width, height, s), Oracle(picture, s));
  }
}

TEST(ColourAdjustTest, ReversesTheRowsAndTurnsBgrIntoRgb) {
  // 8 x 3 surface bytes, bottom row first: every byte distinct.
  const LONG width = 8, height = 3;
  // 8 × 3 × 3 = 72 bytes, each equal to its own index, so any misplaced byte shows.
  std::vector<BYTE> surface(3 * width * height);
  for (size_t i = 0; i < surface.size(); ++i) surface[i] = static_cast<BYTE>(i);
  // All settings are zero, so only the layout may change.
  const KeloprnExtT ext{};
  BYTE* picture = ColourAdjust(surface.data(), width, height, &ext);
  ASSERT_NE(picture, nullptr);
  for (LONG row = 0; row < height; ++row) {
    for (LONG x = 0; x < width; ++x) {
      const BYTE* in = &surface[3 * ((height - 1 - row) * width + x)];
      const BYTE* out = &picture[3 * (row * width + x)];
      EXPECT_EQ(out[0], in[2]);
      EXPECT_EQ(out[1], in[1]);
      EXPECT_EQ(out[2], in[0]);
    }
  }
  std::free(picture);
}

TEST(ColourAdjustTest, SettingsBeyondTheirRangeAreTakenAtTheLimit) {
  const std::vector<Rgb> picture = VariedPicture(64, 8, 3);
  // Both sides go through the adjustment itself, so this checks that out-of-range values behave
  // exactly like the ±100 limits.
  EXPECT_EQ(Adjust(picture, 64, 8, {.colourR = -5000, .bright = 900000, .contrast = -70000}),
            Adjust(picture, 64, 8, {.colourR = -100, .bright = 100, .contrast = -100}));
  EXPECT_EQ(Adjust(picture, 64, 8, {.colourG = 4000}), Adjust(picture, 64, 8, {.colourG = 100}));
}

TEST(ColourAdjustTest, RefusesMissingInputAndEmptyPictures) {
  const KeloprnExtT ext{};
  const BYTE pixel[3] = {1, 2, 3};
  // A null surface, null settings, zero width and negative height each give null.
  EXPECT_EQ(ColourAdjust(nullptr, 1, 1, &ext), nullptr);
  EXPECT_EQ(ColourAdjust(pixel, 1, 1, nullptr), nullptr);
  EXPECT_EQ(ColourAdjust(pixel, 0, 1, &ext), nullptr);
  EXPECT_EQ(ColourAdjust(pixel, 1, -1, &ext), nullptr);
}

class ColourAdjustLogTest : public kelo::testing::MachineTest {};

TEST_F(ColourAdjustLogTest, LogsTheSettingsFirst) {
  kelo::testing::DriverLogSession log;
  KeloprnExtT ext{};
  ext.ColorR = -50;
  ext.ColorG = 3;
  ext.ColorB = 4;
  ext.Bright = 20;
  ext.Contrast = -60;
  ext.Mono = 1;
  const BYTE pixel[3] = {1, 2, 3};
  // The result is freed without a check; std::free accepts null.
  std::free(ColourAdjust(pixel, 1, 1, &ext));
  const auto messages = log.Messages();
  ASSERT_EQ(messages.size(), 1u);
  // Exactly one line is logged, and it carries the six settings with Mono printed as "Color".
  EXPECT_EQ(messages[0], "Color Adjust R:-50 G:3 B:4 Bright:20 Contrast:-60 Color:1\n");
}

}  // namespace
