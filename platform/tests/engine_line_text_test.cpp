// Lines and text of the engine: which pixels a line covers and how mixes combine them, the
// glyph pictures and rectangles of a string, clipping, and the refusals.
#include <cmath>
#include <cstdlib>
#include <set>

#include "engine/engine_fixture.h"

namespace {

using kelo::testing::Bgr;
using kelo::testing::TestBitmap;

constexpr ULONG kWhite = 0xFFFFFF;
constexpr ULONG kInk = Bgr(0x20, 0x40, 0xC0);
// A MIX with R2_COPYPEN in its low byte and in the byte above it; the mix test below varies only
// the low byte.
constexpr MIX kCopyPen = R2_COPYPEN | (R2_COPYPEN << 8);

// A brush described only by its solid colour; the rest of the BRUSHOBJ is zero.
BRUSHOBJ Solid(ULONG colour) {
  BRUSHOBJ brush{};
  brush.iSolidColor = colour;
  return brush;
}

// Collects every pixel that differs from the background. A set of (x, y) pairs lets tests compare
// exactly which pixels were drawn, whatever their order.
std::set<std::pair<LONG, LONG>> Changed(const TestBitmap& bitmap, ULONG background) {
  std::set<std::pair<LONG, LONG>> pixels;
  for (LONG y = 0; y < bitmap.so()->sizlBitmap.cy; ++y) {
    for (LONG x = 0; x < bitmap.so()->sizlBitmap.cx; ++x) {
      if (bitmap.Get(x, y) != background) pixels.insert({x, y});
    }
  }
  return pixels;
}

struct LineCase {
  // The first and then the last end point of one line.
  LONG x1, y1, x2, y2;
};

class LineTest : public ::testing::TestWithParam<LineCase> {};

// A line covers one pixel per step along its longer axis, from its first point up to but
// not including its last, each within half a pixel of the ideal line.
TEST_P(LineTest, OnePixelPerStepNearTheIdealLineFirstPointInLastOut) {
  const LineCase& c = GetParam();
  TestBitmap bitmap(20, 15);
  bitmap.Fill(kWhite);
  BRUSHOBJ ink = Solid(kInk);
  ASSERT_TRUE(EngLineTo(bitmap.so(), nullptr, &ink, c.x1, c.y1, c.x2, c.y2, nullptr, kCopyPen));
  const auto pixels = Changed(bitmap, kWhite);
  const LONG dx = c.x2 - c.x1, dy = c.y2 - c.y1;
  // Ties go to x, so 45-degree lines are walked along x.
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  // steps is the length along the longer axis and the number of pixels expected. For {0, 0, 19,
  // 7}, dx = 19 and dy = 7, so an x-major line of 19 pixels.
  const LONG steps = std::max(std::abs(dx), std::abs(dy));
  ASSERT_EQ(pixels.size(), static_cast<size_t>(steps));
  EXPECT_TRUE(pixels.count({c.x1, c.y1}));
  EXPECT_FALSE(pixels.count({c.x2, c.y2}));
  std::set<LONG> majors;
  for (auto [x, y] : pixels) {
    EXPECT_EQ(bitmap.Get(x, y), kInk);
    const double along = xMajor ? x - c.x1 : y - c.y1;
    // The ideal minor coordinate at this pixel's major position. For {0, 0, 19, 7} at x = 10 it is
    // 10 * 7 / 19 = 3.68, so y must be 4, since 3 lies 0.68 away.
    const double ideal = xMajor ? c.y1 + along * dy / dx : c.x1 + along * dx / dy;
    EXPECT_LE(std::abs((xMajor ? y : x) - ideal), 0.5) << x << "," << y;
    majors.insert(xMajor ? x : y);
  }
  // As many distinct major coordinates as pixels means exactly one pixel per step.
  EXPECT_EQ(majors.size(), static_cast<size_t>(steps));
}

// The cases are horizontal, vertical and diagonal lines in both directions, shallow and steep
// ones, and a one-step line that covers only its first point.
INSTANTIATE_TEST_SUITE_P(Lines, LineTest,
                         ::testing::Values(LineCase{2, 3, 15, 3}, LineCase{15, 3, 2, 3}, LineCase{4, 1, 4, 13}, LineCase{4, 13, 4, 1},
                                           LineCase{1, 1, 12, 12}, LineCase{12, 1, 1, 12}, LineCase{0, 0, 19, 7}, LineCase{19, 14, 3, 9},
                                           LineCase{5, 0, 8, 14}, LineCase{9, 14, 2, 2}, LineCase{3, 3, 4, 4}));

TEST(LineTo, AZeroLengthLineDrawsNothing) {
  TestBitmap bitmap(5, 5);
  bitmap.Fill(kWhite);
  BRUSHOBJ ink = Solid(kInk);
  // Start and end coincide, so there are no steps and no pixels.
  ASSERT_TRUE(EngLineTo(bitmap.so(), nullptr, &ink, 2, 2, 2, 2, nullptr, kCopyPen));
  EXPECT_TRUE(Changed(bitmap, kWhite).empty());
}

TEST(LineTo, ALineFarBeyondTheSurfaceDrawsItsVisiblePartAtOnce) {
  TestBitmap bitmap(20, 15);
  bitmap.Fill(kWhite);
  BRUSHOBJ ink = Solid(kInk);
  // 2^27 steps long; only the 20 columns on the surface are visited.
  constexpr LONG kFar = 1 << 26;
  // The last point (2^26, 7) is left out, but it lies off the surface anyway, so columns 0 to 19
  // of row 7 are all inked.
  ASSERT_TRUE(EngLineTo(bitmap.so(), nullptr, &ink, -kFar, 7, kFar, 7, nullptr, kCopyPen));
  std::set<std::pair<LONG, LONG>> expected;
  for (LONG x = 0; x < 20; ++x) expected.insert({x, 7});
  EXPECT_EQ(Changed(bitmap, kWhite), expected);
}

TEST(LineTo, TheClipRectangleCutsTheLine) {
  TestBitmap bitmap(20, 15);
  bitmap.Fill(kWhite);
  BRUSHOBJ ink = Solid(kInk);
  CLIPOBJ clip{};
  clip.iDComplexity = DC_RECT;
  // Clip bounds are half-open, so the line across the whole width keeps x 3 to 7 on row 5.
  clip.rclBounds = {3, 0, 8, 15};
  ASSERT_TRUE(EngLineTo(bitmap.so(), &clip, &ink, -10, 5, 30, 5, nullptr, kCopyPen));
  std::set<std::pair<LONG, LONG>> expected;
  for (LONG x = 3; x < 8; ++x) expected.insert({x, 5});
  EXPECT_EQ(Changed(bitmap, kWhite), expected);
}

TEST(LineTo, TheMixCombinesPenAndDestination) {
  struct MixCase {
    MIX mix;
    ULONG expected;
  };
  constexpr ULONG kBackground = Bgr(0x0F, 0xF0, 0x55);
  // The expected results per mix are the XOR and the AND of background and pen, the background
  // inverted and kept to 24 bits for R2_NOT, the background unchanged for R2_NOP, and white for
  // R2_WHITE.
  for (const MixCase& c : {MixCase{R2_XORPEN, kBackground ^ kInk}, MixCase{R2_NOT, ~kBackground & 0xFFFFFF},
                           MixCase{R2_MASKPEN, kBackground & kInk}, MixCase{R2_NOP, kBackground}, MixCase{R2_WHITE, 0xFFFFFF}}) {
    TestBitmap bitmap(6, 3);
    bitmap.Fill(kBackground);
    BRUSHOBJ ink = Solid(kInk);
    // The line from (0, 1) to (6, 1) leaves out (6, 1), which is beyond the 6-pixel-wide bitmap,
    // so columns 0 to 5 are all mixed.
    ASSERT_TRUE(EngLineTo(bitmap.so(), nullptr, &ink, 0, 1, 6, 1, nullptr, c.mix | (R2_COPYPEN << 8)));
    for (LONG x = 0; x < 6; ++x) EXPECT_EQ(bitmap.Get(x, 1), c.expected) << "mix " << c.mix;
    // Row 0 stays untouched.
    EXPECT_EQ(bitmap.Get(0, 0), kBackground);
  }
}

TEST(LineTo, RefusesWhatItCannotDraw) {
  TestBitmap bitmap(5, 5);
  BRUSHOBJ ink = Solid(kInk);
  // An iSolidColor of 0xFFFFFFFF marks a brush that is not solid.
  BRUSHOBJ pattern = Solid(0xFFFFFFFF);
  SURFOBJ madeUp{};
  struct Refusal {
    BOOL done;
    DWORD error;
  };
  // Resets the last error, runs the call, and returns its result together with the error it left.
  auto attempt = [](auto&& call) {
    SetLastError(0);
    const BOOL done = call();
    return Refusal{done, GetLastError()};
  };
  // The refused calls, in turn, use a SURFOBJ the engine never made, no brush, mix 0, mix 17
  // (beyond the sixteen binary raster operations), and an end point at the largest LONG.
  const Refusal refusals[] = {
      attempt([&] { return EngLineTo(&madeUp, nullptr, &ink, 0, 0, 3, 3, nullptr, kCopyPen); }),
      attempt([&] { return EngLineTo(bitmap.so(), nullptr, nullptr, 0, 0, 3, 3, nullptr, kCopyPen); }),
      attempt([&] { return EngLineTo(bitmap.so(), nullptr, &ink, 0, 0, 3, 3, nullptr, 0); }),
      attempt([&] { return EngLineTo(bitmap.so(), nullptr, &ink, 0, 0, 3, 3, nullptr, 17); }),
      attempt([&] { return EngLineTo(bitmap.so(), nullptr, &ink, 0, 0, 0x7FFFFFFF, 3, nullptr, kCopyPen); }),
  };
  for (const Refusal& refusal : refusals) {
    EXPECT_FALSE(refusal.done);
    EXPECT_EQ(refusal.error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  // A brush that is not solid is refused as not supported rather than as a bad parameter.
  const Refusal patterned = attempt([&] { return EngLineTo(bitmap.so(), nullptr, &pattern, 0, 0, 3, 3, nullptr, kCopyPen); });
  EXPECT_FALSE(patterned.done);
  EXPECT_EQ(patterned.error, static_cast<DWORD>(ERROR_NOT_SUPPORTED));
}

// A glyph picture as a driver receives it: 1-bit rows padded to whole bytes.
class Glyph {
 public:
  // Rows are strings with '#' for set pixels. Width comes from the first row, and each row takes
  // (width + 7) / 8 bytes, two for a 9-pixel row. Storage is whole uint64_t units, rounded up,
  // which keeps the GLYPHBITS header aligned. Bits run from the high bit, so x = 0 is 0x80 of the
  // row's first byte and x = 8 is 0x80 of its second.
  Glyph(std::vector<std::string> rows, POINTL origin) : rows_(std::move(rows)) {
    const LONG width = static_cast<LONG>(rows_[0].size());
    const size_t rowBytes = static_cast<size_t>(width + 7) / 8;
    storage_.assign((offsetof(GLYPHBITS, aj) + rowBytes * rows_.size() + 7) / 8, 0);
    auto* bits = reinterpret_cast<GLYPHBITS*>(storage_.data());
    bits->ptlOrigin = origin;
    bits->sizlBitmap = {width, static_cast<LONG>(rows_.size())};
    for (size_t y = 0; y < rows_.size(); ++y) {
      for (size_t x = 0; x < rows_[y].size(); ++x) {
        if (rows_[y][x] == '#') bits->aj[y * rowBytes + x / 8] = static_cast<BYTE>(bits->aj[y * rowBytes + x / 8] | (0x80 >> (x % 8)));
      }
    }
    // The GLYPHDEF points into storage_, which this object owns, so what Def returns is usable
    // only while this Glyph lives.
    def_.pgb = bits;
  }
  GLYPHDEF* Def() { return &def_; }
  // Whether the pixel (x, y) of the surface is set when the glyph stands at `at`.
  bool Covers(POINTL at, LONG x, LONG y) const {
    // Subtracting the glyph's place and its origin from the surface position gives the glyph's own
    // coordinates. small_ at (2, 5) with origin (0, -3) has its top-left pixel at (2, 2).
    const LONG gx = x - at.x - def_.pgb->ptlOrigin.x, gy = y - at.y - def_.pgb->ptlOrigin.y;
    if (gy < 0 || gy >= static_cast<LONG>(rows_.size()) || gx < 0 || gx >= static_cast<LONG>(rows_[0].size())) return false;
    return rows_[static_cast<size_t>(gy)][static_cast<size_t>(gx)] == '#';
  }

 private:
  // Covers reads these rows rather than the packed bits.
  std::vector<std::string> rows_;
  std::vector<uint64_t> storage_;
  GLYPHDEF def_{};
};

class TextOutTest : public ::testing::Test {
 protected:
  // The origin (0, -3) puts both glyphs' three rows above their y of 5, in rows 2 to 4. small_
  // covers x 2 to 4 and wide_ x 6 to 14, all inside the background rectangle {1, 1, 16, 6}.
  TextOutTest()
      : small_({"#.#", ".#.", "#.#"}, {0, -3}),
        // Nine pixels wide: two bytes a row.
        wide_({"#########", "#.......#", "....#...#"}, {0, -3}) {
    positions_[0] = {'x', small_.Def(), {2, 5}};
    positions_[1] = {'w', wide_.Def(), {6, 5}};
    text_.cGlyphs = 2;
    text_.pgp = positions_;
    text_.rclBkGround = {1, 1, 16, 6};
  }

  // Whether either glyph sets the pixel; the drawing tests compare against this model.
  bool GlyphPixel(LONG x, LONG y) const { return small_.Covers(positions_[0].ptl, x, y) || wide_.Covers(positions_[1].ptl, x, y); }

  Glyph small_;
  Glyph wide_;
  GLYPHPOS positions_[2];
  STROBJ text_{};
};

TEST_F(TextOutTest, OpaqueRectangleThenGlyphsThenExtraRectangles) {
  TestBitmap bitmap(20, 10);
  bitmap.Fill(kWhite);
  constexpr ULONG kPaper = Bgr(0xEE, 0xEE, 0x00);
  BRUSHOBJ fore = Solid(kInk), opaque = Solid(kPaper);
  RECTL opaqueRect = text_.rclBkGround;
  RECTL extras[] = {{1, 7, 16, 8}, {0, 0, 0, 0}};  // an underline, then the end mark
  ASSERT_TRUE(EngTextOut(bitmap.so(), &text_, nullptr, nullptr, extras, &opaqueRect, &fore, &opaque, nullptr, kCopyPen));
  for (LONG y = 0; y < 10; ++y) {
    for (LONG x = 0; x < 20; ++x) {
      const bool inOpaque = x >= 1 && x < 16 && y >= 1 && y < 6;
      const bool underline = x >= 1 && x < 16 && y == 7;
      // Glyph pixels inside the opaque rectangle end as ink, so the glyphs go on top of the fill;
      // the underline row 7 is also ink.
      const ULONG expected = GlyphPixel(x, y) || underline ? kInk : inOpaque ? kPaper : kWhite;
      ASSERT_EQ(bitmap.Get(x, y), expected) << x << "," << y;
    }
  }
}

TEST_F(TextOutTest, WithoutAnOpaqueRectangleOnlyTheGlyphsChangeAndTheClipCutsThem) {
  TestBitmap bitmap(20, 10);
  bitmap.Fill(kWhite);
  BRUSHOBJ fore = Solid(kInk);
  CLIPOBJ clip{};
  clip.iDComplexity = DC_RECT;
  // The clip keeps only x below 9, so of wide_ only columns 6 to 8 remain.
  clip.rclBounds = {0, 0, 9, 10};
  ASSERT_TRUE(EngTextOut(bitmap.so(), &text_, nullptr, &clip, nullptr, nullptr, &fore, nullptr, nullptr, kCopyPen));
  for (LONG y = 0; y < 10; ++y) {
    for (LONG x = 0; x < 20; ++x) ASSERT_EQ(bitmap.Get(x, y), GlyphPixel(x, y) && x < 9 ? kInk : kWhite) << x << "," << y;
  }
}

TEST_F(TextOutTest, RefusesStringsAndBrushesItCannotDraw) {
  TestBitmap bitmap(20, 10);
  BRUSHOBJ fore = Solid(kInk);
  RECTL opaqueRect = text_.rclBkGround;
  SetLastError(0);
  // Three calls are refused as bad parameters: no string, no foreground brush, and an opaque
  // rectangle without an opaque brush.
  EXPECT_FALSE(EngTextOut(bitmap.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &fore, nullptr, nullptr, kCopyPen));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  EXPECT_FALSE(EngTextOut(bitmap.so(), &text_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kCopyPen));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  EXPECT_FALSE(EngTextOut(bitmap.so(), &text_, nullptr, nullptr, nullptr, &opaqueRect, &fore, nullptr, nullptr, kCopyPen));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  STROBJ enumerated = text_;
  enumerated.pgp = nullptr;  // glyphs to be enumerated, which the engine does not offer
  SetLastError(0);
  EXPECT_FALSE(EngTextOut(bitmap.so(), &enumerated, nullptr, nullptr, nullptr, nullptr, &fore, nullptr, nullptr, kCopyPen));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
}

}  // namespace
