// The After picture's arithmetic on small pictures made by the tests, and on the sample
// picture: expected pixels come from the formulas' own numbers, worked by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "colour_preview.h"

namespace {

// One pixel in the order a 24-bit picture stores it, blue first; three BYTE members make a
// three-byte struct, so a three-byte memcpy fills it, and the defaulted == lets EXPECT_EQ compare
// every channel.
struct Bgr {
  BYTE b, g, r;
  bool operator==(const Bgr&) const = default;
};

// Channels print as numbers, so a failing EXPECT_EQ shows (10, 20, 130) rather than raw
// characters.
std::ostream& operator<<(std::ostream& out, const Bgr& pixel) {
  return out << "(" << int(pixel.b) << ", " << int(pixel.g) << ", " << int(pixel.r) << ")";
}

class ColourPreviewTest : public ::testing::Test {
 protected:
  // The first test reads the returned pointer at indices from -256 to 511, so it points into
  // table_ with room on both sides.
  void SetUp() override { rangeLimit_ = RangeLimitBuild(table_); }
  void TearDown() override { PreviewPixelsRelease(&state_); }

  // A picture of `width` x `height` pixels, all `pixel`, as a BMP file image.
  void PictureLoad(int width, int height, Bgr pixel) {
    // Each row is padded to a multiple of four bytes: width 2 gives (48 + 31) / 32 * 4 = 8 bytes,
    // and width 7 gives 24 bytes for 21 bytes of pixels.
    const size_t stride = ((static_cast<size_t>(width) * 24 + 31) / 32) * 4;
    // The 14-byte file header and the 40-byte info header come first, then the rows; the zero fill
    // leaves every padding byte zero.
    std::vector<BYTE> file(54 + stride * height, 0);
    // 0x4D42 is the BMP signature BM read little-endian; the last field puts the rows at byte 54.
    BITMAPFILEHEADER header{0x4D42, static_cast<DWORD>(file.size()), 0, 0, 54};
    // A positive height makes the rows bottom-up, at 24 bits per pixel and uncompressed.
    BITMAPINFOHEADER info{40, width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(file.data(), &header, sizeof header);
    std::memcpy(file.data() + 14, &info, sizeof info);
    for (int row = 0; row < height; ++row) {
      for (int column = 0; column < width; ++column) std::memcpy(&file[54 + row * stride + column * 3], &pixel, 3);
    }
    // A fatal failure here only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(PreviewPixelsLoad(&state_, file.data(), file.size()));
  }

  Bgr After(DWORD row, DWORD column) const {
    Bgr pixel;
    // Rows are counted as stored, so row 0 is the first row after the headers, the bottom one of
    // the picture.
    std::memcpy(&pixel, state_.WorkingPixels + row * state_.PictureStride + column * 3, 3);
    return pixel;
  }

  BYTE table_[kRangeLimitBytes];
  const BYTE* rangeLimit_ = nullptr;
  // Value-initialized, so every setting starts at zero, the no-change state that each test alters
  // a field at a time.
  AppearancePageState state_{};
};

TEST_F(ColourPreviewTest, TheRangeLimitClampsEveryIndexFromMinus256To511) {
  for (int index : {-256, -1, 0, 17, 255, 256, 511}) {
    EXPECT_EQ(rangeLimit_[index], index < 0 ? 0 : index > 255 ? 255 : index) << index;
  }
}

TEST_F(ColourPreviewTest, WithEveryValueZeroTheAfterPictureIsTheBefore) {
  ASSERT_TRUE(PreviewPixelsLoad(&state_, kPreviewPicture, kPreviewPictureBytes));
  // 240 pixels of 3 bytes make 720, already a multiple of four, so these rows carry no padding.
  EXPECT_EQ(state_.PictureWidth, 240u);
  EXPECT_EQ(state_.PictureHeight, 159u);
  EXPECT_EQ(state_.PictureStride, 720u);
  // The rows as the file stores them, bottom-up from byte 54.
  EXPECT_EQ(std::memcmp(state_.SourcePixels, kPreviewPicture + 54, 720 * 159), 0);
  PreviewRender(&state_, rangeLimit_, TRUE);
  EXPECT_EQ(std::memcmp(state_.WorkingPixels, state_.SourcePixels, 720 * 159), 0);
  // With no tone change and no monochrome, the render keeps no luminance buffer.
  EXPECT_EQ(state_.LumaChroma, nullptr);
}

TEST_F(ColourPreviewTest, TheBalanceAddsToEachChannelButLeavesNearWhite) {
  ASSERT_NO_FATAL_FAILURE(PictureLoad(2, 1, {10, 20, 30}));
  std::memcpy(state_.SourcePixels + 3, "\xFA\xFB\xFF", 3);  // (250, 251, 255)
  state_.ColorR = 100;
  // Bottom row: (10, 20, 30) gains 100 in red to become (10, 20, 130); the second pixel has every
  // channel at 250 or more and is left alone.
  PreviewRender(&state_, rangeLimit_, FALSE);
  EXPECT_EQ(After(0, 0), (Bgr{10, 20, 130}));
  EXPECT_EQ(After(0, 1), (Bgr{250, 251, 255}));
  state_.ColorR = -50;
  state_.ColorG = -30;
  state_.ColorB = 250;  // clamped, not wrapped
  // Each render starts again from the source: red is 30 - 50 = -20, limited to 0, not 130 - 50;
  // green 20 - 30 gives 0; blue 10 + 250 = 260 gives 255.
  PreviewRender(&state_, rangeLimit_, FALSE);
  EXPECT_EQ(After(0, 0), (Bgr{255, 0, 0}));
  EXPECT_EQ(After(0, 1), (Bgr{250, 251, 255}));
}

// One pixel, the three tone settings, and the pixel expected after a render; name labels the
// instance.
struct ToneCase {
  const char* name;
  Bgr pixel;
  INT bright, contrast, mono;
  Bgr expected;
};

class ToneTest : public ColourPreviewTest, public ::testing::WithParamInterface<ToneCase> {};

TEST_P(ToneTest, TurnsThePixelAsTheFormulasDo) {
  const ToneCase& tone = GetParam();
  ASSERT_NO_FATAL_FAILURE(PictureLoad(1, 1, tone.pixel));
  state_.Bright = tone.bright;
  state_.Contrast = tone.contrast;
  state_.Mono = tone.mono;
  PreviewRender(&state_, rangeLimit_, FALSE);
  EXPECT_EQ(After(0, 0), tone.expected);
}

// Grey 128: Y 128, t 0, Y' 228. Grey 200 with contrast 100: t = 72 * 100 / 120 = 60, Y' 260,
// clamped to 255 in colour. Red 255 in grey: Y = 0.299 * 255 = 76.2. Grey 200 with contrast
// -120/120 of -100: t = -60, Y' 140. Black with brightness -100 in grey: Y' -100, limited to 0.
INSTANTIATE_TEST_SUITE_P(Tones, ToneTest,
                         ::testing::Values(ToneCase{"BrightGrey", {128, 128, 128}, 100, 0, 0, {228, 228, 228}},
                                           ToneCase{"ContrastClampsInColour", {200, 200, 200}, 0, 100, 0, {255, 255, 255}},
                                           ToneCase{"ContrastLowers", {200, 200, 200}, 0, -100, 0, {140, 140, 140}},
                                           ToneCase{"MonochromeRed", {0, 0, 255}, 0, 0, 1, {76, 76, 76}},
                                           ToneCase{"MonochromeDarkBelowZero", {0, 0, 0}, -100, 0, 1, {0, 0, 0}},
                                           ToneCase{"MonochromeContrastAbove255", {200, 200, 200}, 100, 100, 1, {255, 255, 255}}),
                         [](const auto& test) { return std::string(test.param.name); });

// The period is 5 - quality, so qualities 1, 2 and 3 give periods 4, 3 and 2; with quality 1,
// pixels (0,0), (0,4) and (1,3) turn white. Width 7 leaves 3 padding bytes per row, so the pattern
// follows the column index, not the byte offset.
TEST_F(ColourPreviewTest, QualityPatternsWhitenEveryFourthThirdOrSecondDiagonal) {
  for (INT quality : {1, 2, 3}) {
    ASSERT_NO_FATAL_FAILURE(PictureLoad(7, 5, {1, 2, 3}));
    state_.QualityIdx = quality;
    PreviewRender(&state_, rangeLimit_, FALSE);
    const DWORD period = static_cast<DWORD>(5 - quality);
    for (DWORD row = 0; row < 5; ++row) {
      for (DWORD column = 0; column < 7; ++column) {
        const Bgr expected = (row + column) % period == 0 ? Bgr{255, 255, 255} : Bgr{1, 2, 3};
        EXPECT_EQ(After(row, column), expected) << quality << " " << row << " " << column;
      }
    }
    PreviewPixelsRelease(&state_);
  }
}

TEST_F(ColourPreviewTest, TheLuminanceBufferIsKeptForToneMovesAndRemadeForBalanceMoves) {
  ASSERT_NO_FATAL_FAILURE(PictureLoad(1, 1, {100, 100, 100}));
  state_.Bright = 10;
  PreviewRender(&state_, rangeLimit_, TRUE);
  ASSERT_NE(state_.LumaChroma, nullptr);
  // Grey 100 has luminance 100 and no chrominance, so brightness 10 gives 110 in every channel.
  EXPECT_EQ(After(0, 0), (Bgr{110, 110, 110}));
  const float luma = state_.LumaChroma[0];
  state_.Bright = 20;  // only the way back runs
  // Raising the kept luminance to 105 shows whether it is reused: the render gives 105 + 20 = 125,
  // where recomputing from the source would give 120.
  state_.LumaChroma[0] = luma + 5;
  PreviewRender(&state_, rangeLimit_, FALSE);
  EXPECT_EQ(After(0, 0), (Bgr{125, 125, 125}));
  state_.ColorG = 10;  // the balance changed: the buffer is made again from the source
  PreviewRender(&state_, rangeLimit_, FALSE);
  // The balance moves green to 110, so the new luminance is 64.57 + 29.9 + 11.4 = 105.87.
  EXPECT_FLOAT_EQ(state_.LumaChroma[0], static_cast<float>(0.587 * 110 + 0.299 * 100 + 0.114 * 100));
  state_.Bright = 0;  // back to no tone change: the buffer goes
  PreviewRender(&state_, rangeLimit_, FALSE);
  EXPECT_EQ(state_.LumaChroma, nullptr);
  // Only the balance is left: (100, 100, 100) with green raised by 10.
  EXPECT_EQ(After(0, 0), (Bgr{100, 110, 100}));
}

TEST_F(ColourPreviewTest, AnImageThatIsNoTwentyFourBitBitmapIsRefused) {
  std::vector<BYTE> file(kPreviewPicture, kPreviewPicture + kPreviewPictureBytes);
  // 100 bytes hold the 54 bytes of headers but not 159 rows of 720 bytes.
  EXPECT_FALSE(PreviewPixelsLoad(&state_, file.data(), 100));  // rows beyond the end
  // Byte 28 is the info header's bit count, 14 bytes into it after the 14-byte file header.
  file[28] = 32;                                               // 32 bits per pixel
  EXPECT_FALSE(PreviewPixelsLoad(&state_, file.data(), file.size()));
  file[28] = 24;
  file[0] = 'X';
  EXPECT_FALSE(PreviewPixelsLoad(&state_, file.data(), file.size()));
  EXPECT_EQ(state_.SourcePixels, nullptr);
}

// A straightforward reading of the rules, pixel by pixel over the picture file itself: the
// balance (near-white pixels kept), then with a tone change or monochrome the luminance and
// chrominance in double precision kept as floats and the way back, then the quality pattern.
std::vector<BYTE> ReferencePicture(INT red, INT green, INT blue, INT bright, INT contrast, INT mono, INT quality) {
  const int width = 240, height = 159, stride = 720;
  // A copy of the stored rows, bottom-up from byte 54, which the loops change in place.
  std::vector<BYTE> pixels(kPreviewPicture + 54, kPreviewPicture + 54 + stride * height);
  // Truncates toward zero before limiting: -0.7 gives 0, and 255.9 gives 255.
  auto limit = [](double value) {
    const int index = static_cast<int>(value);
    return static_cast<BYTE>(index < 0 ? 0 : index > 255 ? 255 : index);
  };
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      BYTE* p = &pixels[row * stride + column * 3];
      // A pixel with every channel at 250 or more keeps its colour through the balance.
      if (!(p[0] >= 250 && p[1] >= 250 && p[2] >= 250)) {
        p[0] = static_cast<BYTE>(std::clamp(p[0] + blue, 0, 255));
        p[1] = static_cast<BYTE>(std::clamp(p[1] + green, 0, 255));
        p[2] = static_cast<BYTE>(std::clamp(p[2] + red, 0, 255));
      }
      if (bright != 0 || contrast != 0 || mono != 0) {
        // Y, U and V are each worked in double and kept as float, as the render's luminance buffer
        // holds floats.
        const float y = static_cast<float>(0.587 * p[1] + 0.299 * p[2] + 0.114 * p[0]);
        const float u = static_cast<float>(0.5 * p[0] - (0.169 * p[2] + 0.331 * p[1]));
        const float v = static_cast<float>(0.5 * p[2] - 0.419 * p[1] - 0.081 * p[0]);
        // For grey 200 with contrast 100: (200 - 128) * 100 / 120 = 60.
        const float t = static_cast<float>(static_cast<double>(y - 128.0f) * (contrast / 120.0));
        float toned = t + y + static_cast<float>(bright);
        if (mono != 0) {
          // Monochrome limits the toned luminance directly: grey 200 with brightness 100 and
          // contrast 100 gives 360, which becomes 255, and -100 becomes 0.
          p[0] = p[1] = p[2] = limit(static_cast<int>(toned));  // not clamped first
        } else {
          // In colour, the luminance is clamped to 0..255 before the way back, and each channel is
          // limited again after its chrominance is added.
          const double yc = std::clamp(toned, 0.0f, 255.0f), ud = u, vd = v;
          p[0] = limit(yc + 1.779 * ud);
          p[1] = limit(yc - 0.3455 * ud - 0.7169 * vd);
          p[2] = limit(yc + 1.4075 * vd);
        }
      }
      // The pattern comes last, so whitened pixels stay white whatever the balance and tone did.
      if (quality != 0 && (row + column) % (5 - quality) == 0) p[0] = p[1] = p[2] = 255;
    }
  }
  return pixels;
}

struct Settings {
  INT red, green, blue, bright, contrast, mono, quality;
};

class WholePictureTest : public ColourPreviewTest, public ::testing::WithParamInterface<Settings> {};

TEST_P(WholePictureTest, TheAfterPictureIsTheStraightforwardReadingOfTheRules) {
  const Settings& s = GetParam();
  ASSERT_TRUE(PreviewPixelsLoad(&state_, kPreviewPicture, kPreviewPictureBytes));
  state_.ColorR = s.red;
  state_.ColorG = s.green;
  state_.ColorB = s.blue;
  state_.Bright = s.bright;
  state_.Contrast = s.contrast;
  state_.Mono = s.mono;
  state_.QualityIdx = s.quality;
  PreviewRender(&state_, rangeLimit_, TRUE);
  const std::vector<BYTE> expected = ReferencePicture(s.red, s.green, s.blue, s.bright, s.contrast, s.mono, s.quality);
  // Byte-exact over all 159 rows, which have no padding that could differ.
  ASSERT_EQ(std::memcmp(state_.WorkingPixels, expected.data(), expected.size()), 0);
}

// No change, balance alone, each tone setting alone, monochrome with and without tone, then mixes
// with each of the three quality patterns, and the pattern alone.
INSTANTIATE_TEST_SUITE_P(Settings, WholePictureTest,
                         ::testing::Values(Settings{0, 0, 0, 0, 0, 0, 0}, Settings{50, -30, 0, 0, 0, 0, 0}, Settings{0, 0, 0, 40, 0, 0, 0},
                                           Settings{0, 0, 0, 0, -70, 0, 0}, Settings{0, 0, 0, 0, 0, 1, 0},
                                           Settings{0, 0, 0, -100, 100, 1, 0}, Settings{100, 100, 100, 20, 30, 0, 1},
                                           Settings{-100, 60, -20, 100, -100, 0, 2}, Settings{25, 0, -25, -35, 85, 0, 3},
                                           Settings{0, 0, 0, 0, 0, 0, 3}));

}  // namespace
