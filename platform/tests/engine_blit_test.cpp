// Block transfers of the engine: copies between 24- and 32-bit surfaces with clipping and
// translation, solid fills and the raster operations, stretching by nearest neighbour, and
// the refusals. Every expected pixel is worked out here from the pictures before the call.
#include <cmath>
#include <functional>

#include "engine/engine_fixture.h"

namespace {

using kelo::testing::Bgr;
using kelo::testing::TestBitmap;

// Keeps only the low 24 bits, the colour itself, so a 32-bit pixel's top byte, and the bits an
// inversion sets there, are left out of a comparison.
constexpr ULONG kMask24 = 0xFFFFFF;

// A snapshot of a bitmap's colours, to compare with after a call.
std::vector<ULONG> Snapshot(const TestBitmap& bitmap) {
  // Row by row, so pixel (x, y) lands at index y * width + x, the index ExpectPixels reads back.
  std::vector<ULONG> pixels;
  for (LONG y = 0; y < bitmap.so()->sizlBitmap.cy; ++y) {
    for (LONG x = 0; x < bitmap.so()->sizlBitmap.cx; ++x) pixels.push_back(bitmap.Get(x, y));
  }
  return pixels;
}

// Checks every pixel of the target against `expected(x, y, before)`.
void ExpectPixels(const TestBitmap& target, const std::vector<ULONG>& before, const std::function<ULONG(LONG, LONG, ULONG)>& expected,
                  ULONG mask = ~0u) {
  const SIZEL size = target.so()->sizlBitmap;
  for (LONG y = 0; y < size.cy; ++y) {
    for (LONG x = 0; x < size.cx; ++x) {
      // `before` must be a Snapshot of a bitmap the same size as `target`, or this index runs past
      // its end.
      const ULONG old = before[static_cast<size_t>(y * size.cx + x)];
      // ASSERT_EQ ends the loop at the first wrong pixel, so a failure names just that one pixel.
      ASSERT_EQ(target.Get(x, y) & mask, expected(x, y, old) & mask) << "pixel " << x << "," << y;
    }
  }
}

// Half-open: left and top belong to the rectangle, right and bottom do not, as with the rectangles
// the engine is given.
bool Inside(LONG x, LONG y, const RECTL& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// A clip of the DC_RECT kind, every other field zeroed, whose only region is `bounds`.
CLIPOBJ RectClip(const RECTL& bounds) {
  CLIPOBJ clip{};
  clip.iDComplexity = DC_RECT;
  clip.iFComplexity = FC_RECT;
  clip.rclBounds = bounds;
  return clip;
}

BRUSHOBJ Solid(ULONG colour) {
  BRUSHOBJ brush{};
  brush.iSolidColor = colour;
  return brush;
}

TEST(BitBlt, SourceCopyLandsInTheRectangleCutByClipAndSource) {
  TestBitmap source(9, 7);
  TestBitmap target(11, 8);
  source.FillDistinct(1);
  target.FillDistinct(2);
  const auto before = Snapshot(target);
  RECTL rect = {2, 1, 9, 6};
  POINTL from = {4, 0};  // the source runs out at column 9 - 4 + 2 = 7
  const RECTL clipRect = {0, 2, 20, 20};
  CLIPOBJ clip = RectClip(clipRect);
  ASSERT_TRUE(EngBitBlt(target.so(), source.so(), nullptr, &clip, nullptr, &rect, &from, nullptr, nullptr, nullptr, 0xCCCC));
  ExpectPixels(target, before, [&](LONG x, LONG y, ULONG old) {
    // Target (x, y) reads source (x - 2 + 4, y - 1); e.g. target (6, 3) reads source (8, 2), the
    // last column, and target (7, 3) would read column 9, past the source.
    const LONG sx = x - rect.left + from.x, sy = y - rect.top + from.y;
    // Three limits meet. The rectangle gives columns 2 to 8 and the source cuts that to 2 to 6.
    // The clip's top of 2 drops row 1, leaving rows 2 to 5.
    const bool drawn = Inside(x, y, rect) && Inside(x, y, clipRect) && sx < 9 && sy < 7;
    return drawn ? TestBitmap::Distinct(sx, sy, 1) : old;
  });
}

TEST(BitBlt, CopiesBetweenTwentyFourAndThirtyTwoBitsKeepTheColour) {
  // Each pair is (source format, target format); a 24-bit to 24-bit copy is not among them.
  for (auto [from, to] : {std::pair{BMF_32BPP, BMF_24BPP}, std::pair{BMF_24BPP, BMF_32BPP}, std::pair{BMF_32BPP, BMF_32BPP}}) {
    TestBitmap source(5, 4, from);
    TestBitmap target(5, 4, to);
    source.FillDistinct(3);
    RECTL rect = {0, 0, 5, 4};
    POINTL origin = {0, 0};
    ASSERT_TRUE(EngCopyBits(target.so(), source.so(), nullptr, nullptr, &rect, &origin));
    // Taken after the copy, and its values go unused, since the expectation names every pixel.
    const auto before = Snapshot(target);
    // Masked to 24 bits, since a 24-bit surface keeps no fourth byte to compare.
    ExpectPixels(
        target, before, [](LONG x, LONG y, ULONG) { return TestBitmap::Distinct(x, y, 3); }, kMask24);
  }
}

TEST(BitBlt, OverlappingCopyWithinOneSurfaceReadsThePictureAsItWas) {
  TestBitmap bitmap(10, 6);
  // No seed is given, so Distinct(x, y) with its default seed below gives the picture as it was
  // before the copy.
  bitmap.FillDistinct();
  const auto before = Snapshot(bitmap);
  // The rectangle lies down and to the right of the area it reads, so a copy walking forward from
  // the top left would read pixels it had already overwritten.
  RECTL rect = {2, 1, 10, 6};
  POINTL from = {0, 0};
  ASSERT_TRUE(EngBitBlt(bitmap.so(), bitmap.so(), nullptr, nullptr, nullptr, &rect, &from, nullptr, nullptr, nullptr, 0xCCCC));
  // Target (x, y) must hold the original pixel at (x - 2, y - 1); e.g. (9, 5) holds what (7, 4)
  // held before the call.
  ExpectPixels(bitmap, before, [&](LONG x, LONG y, ULONG old) { return Inside(x, y, rect) ? TestBitmap::Distinct(x - 2, y - 1) : old; });
}

// One raster operation: its name for the test's name, its ROP4 code, and the same operation
// written out on the pattern, source and destination colours.
struct RopCase {
  const char* name;
  ROP4 rop4;
  std::function<ULONG(ULONG pattern, ULONG source, ULONG destination)> result;
};

class RasterOperationTest : public ::testing::TestWithParam<RopCase> {};

TEST_P(RasterOperationTest, EveryPixelIsTheOperationOfPatternSourceAndDestination) {
  const RopCase& c = GetParam();
  TestBitmap source(6, 5, BMF_32BPP);
  TestBitmap target(6, 5);
  source.FillDistinct(7);
  target.FillDistinct(8);
  const auto before = Snapshot(target);
  // The three bytes of this colour differ, so an operation that mixes up the pattern with another
  // input shows.
  constexpr ULONG kPattern = 0x5A3C0F;
  BRUSHOBJ brush = Solid(kPattern);
  RECTL rect = {1, 1, 6, 4};
  // Target (x, y) reads source (x - 1 + 0, y - 1 + 1), that is (x - 1, y), as the expectation
  // below uses.
  POINTL from = {0, 1};
  ASSERT_TRUE(EngBitBlt(target.so(), source.so(), nullptr, nullptr, nullptr, &rect, &from, nullptr, &brush, nullptr, c.rop4));
  // The mask drops the top byte that ~ sets; e.g. DstInvert of 0x000000 gives 0xFFFFFFFF, which is
  // compared as 0xFFFFFF.
  ExpectPixels(
      target, before,
      [&](LONG x, LONG y, ULONG old) { return Inside(x, y, rect) ? c.result(kPattern, TestBitmap::Distinct(x - 1, y, 7), old) : old; },
      kMask24);
}

// Each ROP4 repeats one raster-operation byte, so foreground and background agree and no mask is
// needed. That byte is the operation applied to pattern 0xF0, source 0xCC and destination 0xAA;
// e.g. for the last case (0xCC & 0xAA) | (~0xCC & 0xF0) = 0x88 | 0x30 = 0xB8.
INSTANTIATE_TEST_SUITE_P(Operations, RasterOperationTest,
                         ::testing::Values(RopCase{"PatCopy", 0xF0F0, [](ULONG p, ULONG, ULONG) { return p; }},
                                           RopCase{"Blackness", 0x0000, [](ULONG, ULONG, ULONG) { return 0u; }},
                                           RopCase{"Whiteness", 0xFFFF, [](ULONG, ULONG, ULONG) { return kMask24; }},
                                           RopCase{"DstInvert", 0x5555, [](ULONG, ULONG, ULONG d) { return ~d; }},
                                           RopCase{"PatInvert", 0x5A5A, [](ULONG p, ULONG, ULONG d) { return p ^ d; }},
                                           RopCase{"PatAndDest", 0xA0A0, [](ULONG p, ULONG, ULONG d) { return p & d; }},
                                           RopCase{"SrcCopy", 0xCCCC, [](ULONG, ULONG s, ULONG) { return s; }},
                                           RopCase{"SrcInvert", 0x6666, [](ULONG, ULONG s, ULONG d) { return s ^ d; }},
                                           RopCase{"SrcAnd", 0x8888, [](ULONG, ULONG s, ULONG d) { return s & d; }},
                                           RopCase{"SrcPaint", 0xEEEE, [](ULONG, ULONG s, ULONG d) { return s | d; }},
                                           RopCase{"NotSrcCopy", 0x3333, [](ULONG, ULONG s, ULONG) { return ~s; }},
                                           RopCase{"MergeCopy", 0xC0C0, [](ULONG p, ULONG s, ULONG) { return p & s; }},
                                           RopCase{"SourcePicksDestOrPattern", 0xB8B8,
                                                   [](ULONG p, ULONG s, ULONG d) { return (s & d) | (~s & p); }}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(BitBlt, SolidFillNeedsNoSourceAndStaysInTheSurface) {
  TestBitmap target(7, 5, BMF_32BPP);
  target.FillDistinct();
  const auto before = Snapshot(target);
  BRUSHOBJ brush = Solid(Bgr(0x10, 0x80, 0xF0));
  // Reaches far past every edge of the 7 x 5 surface, so only rows 3 and 4 may change, across all
  // seven columns.
  RECTL rect = {-100, 3, 100, 100};
  // PATCOPY reads only the brush, so the source and its origin may be null.
  ASSERT_TRUE(EngBitBlt(target.so(), nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, &brush, nullptr, 0xF0F0));
  ExpectPixels(target, before, [](LONG, LONG y, ULONG old) { return y >= 3 ? Bgr(0x10, 0x80, 0xF0) : old; });
}

TEST(BitBlt, ADriversTableTranslationIsFollowed) {
  // Source indices 0..3 become the table's colours.
  ULONG table[4] = {Bgr(1, 1, 1), Bgr(2, 2, 2), Bgr(3, 3, 3), Bgr(4, 4, 4)};
  XLATEOBJ xlate{};
  xlate.flXlate = XO_TABLE;
  xlate.cEntries = 4;
  xlate.pulXlate = table;
  TestBitmap source(4, 1, BMF_32BPP);
  TestBitmap target(4, 1);
  // Source pixels hold the indices 3, 2, 1, 0 from left to right, so target x must get table[3 -
  // x].
  for (LONG x = 0; x < 4; ++x) source.Set(x, 0, static_cast<ULONG>(3 - x));
  RECTL rect = {0, 0, 4, 1};
  POINTL origin = {0, 0};
  ASSERT_TRUE(EngCopyBits(target.so(), source.so(), nullptr, &xlate, &rect, &origin));
  for (LONG x = 0; x < 4; ++x) EXPECT_EQ(target.Get(x, 0), table[3 - x]);
}

// One call that must fail, made on the fixture's target and source, and the last error it must
// leave.
struct BlitRefusal {
  const char* name;
  std::function<BOOL(SURFOBJ* target, SURFOBJ* source)> call;
  DWORD error;
};

class BitBltRefusalTest : public ::testing::TestWithParam<BlitRefusal> {};

TEST_P(BitBltRefusalTest, RefusedWithTheLastErrorAndNothingDrawn) {
  TestBitmap source(4, 4);
  TestBitmap target(4, 4);
  target.FillDistinct();
  const auto before = Snapshot(target);
  // Cleared first, so the error checked is the one the call set and not one left by earlier code.
  SetLastError(0);
  EXPECT_FALSE(GetParam().call(target.so(), source.so()));
  EXPECT_EQ(GetLastError(), GetParam().error);
  // Every pixel must equal its snapshot: a refused call draws nothing.
  ExpectPixels(target, before, [](LONG, LONG, ULONG old) { return old; });
}

// Shared by the refusal cases: a rectangle covering the whole 4 x 4 target and an origin at its
// corner.
RECTL gRect = {0, 0, 4, 4};
POINTL gOrigin = {0, 0};
BRUSHOBJ gBrush = Solid(0x123456);

INSTANTIATE_TEST_SUITE_P(
    Refusals, BitBltRefusalTest,
    ::testing::Values(
        BlitRefusal{"MadeUpTarget",
                    [](SURFOBJ*, SURFOBJ* source) {
                      // A zeroed SURFOBJ that no TestBitmap made.
                      SURFOBJ madeUp{};
                      return EngBitBlt(&madeUp, source, nullptr, nullptr, nullptr, &gRect, &gOrigin, nullptr, nullptr, nullptr, 0xCCCC);
                    },
                    ERROR_INVALID_PARAMETER},
        BlitRefusal{"MadeUpSource",
                    [](SURFOBJ* target, SURFOBJ*) {
                      SURFOBJ madeUp{};
                      return EngBitBlt(target, &madeUp, nullptr, nullptr, nullptr, &gRect, &gOrigin, nullptr, nullptr, nullptr, 0xCCCC);
                    },
                    ERROR_INVALID_PARAMETER},
        BlitRefusal{"NoRectangle",
                    [](SURFOBJ* target, SURFOBJ* source) {
                      return EngBitBlt(target, source, nullptr, nullptr, nullptr, nullptr, &gOrigin, nullptr, nullptr, nullptr, 0xCCCC);
                    },
                    ERROR_INVALID_PARAMETER},
        BlitRefusal{"InvertedRectangle",
                    [](SURFOBJ* target, SURFOBJ* source) {
                      // Left 3 lies to the right of right 1.
                      RECTL inverted = {3, 0, 1, 4};
                      return EngBitBlt(target, source, nullptr, nullptr, nullptr, &inverted, &gOrigin, nullptr, nullptr, nullptr, 0xCCCC);
                    },
                    ERROR_INVALID_PARAMETER},
        BlitRefusal{"NoSourcePoint",
                    [](SURFOBJ* target, SURFOBJ* source) {
                      // SRCCOPY reads the source, so the missing origin is an error.
                      return EngBitBlt(target, source, nullptr, nullptr, nullptr, &gRect, nullptr, nullptr, nullptr, nullptr, 0xCCCC);
                    },
                    ERROR_INVALID_PARAMETER},
        BlitRefusal{"PatternWithoutBrush",
                    [](SURFOBJ* target, SURFOBJ*) {
                      // PATCOPY needs a brush, and none is given.
                      return EngBitBlt(target, nullptr, nullptr, nullptr, nullptr, &gRect, nullptr, nullptr, nullptr, nullptr, 0xF0F0);
                    },
                    ERROR_INVALID_PARAMETER},
        BlitRefusal{"PatternBrush",
                    [](SURFOBJ* target, SURFOBJ*) {
                      // An iSolidColor of 0xFFFFFFFF marks a brush that is not solid, so this asks
                      // for a pattern fill, which is refused as not supported.
                      BRUSHOBJ pattern = Solid(0xFFFFFFFF);
                      return EngBitBlt(target, nullptr, nullptr, nullptr, nullptr, &gRect, nullptr, nullptr, &pattern, nullptr, 0xF0F0);
                    },
                    ERROR_NOT_SUPPORTED},
        BlitRefusal{"MaskedOperation",
                    [](SURFOBJ* target, SURFOBJ* source) {
                      // The two bytes differ: SRCCOPY in the foreground and 0xAA, which leaves the
                      // destination as it is, in the background. That needs a mask, and none is
                      // given.
                      return EngBitBlt(target, source, nullptr, nullptr, nullptr, &gRect, &gOrigin, nullptr, &gBrush, nullptr, 0xCCAA);
                    },
                    ERROR_NOT_SUPPORTED},
        BlitRefusal{"ComplexClip",
                    [](SURFOBJ* target, SURFOBJ* source) {
                      CLIPOBJ clip{};
                      // A clip made of more than one rectangle is refused as not supported.
                      clip.iDComplexity = DC_COMPLEX;
                      return EngBitBlt(target, source, nullptr, &clip, nullptr, &gRect, &gOrigin, nullptr, nullptr, nullptr, 0xCCCC);
                    },
                    ERROR_NOT_SUPPORTED},
        BlitRefusal{"UnknownTranslation",
                    [](SURFOBJ* target, SURFOBJ* source) {
                      XLATEOBJ xlate{};  // neither trivial nor a table
                      return EngCopyBits(target, source, nullptr, &xlate, &gRect, &gOrigin);
                    },
                    ERROR_INVALID_PARAMETER}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The source index a target index samples: the source pixel under the target pixel's centre.
LONG Nearest(LONG targetIndex, LONG targetSpan, LONG sourceSpan) {
  // E.g. target index 4 of 9 over a source span of 3: 4.5 * 3 / 9 = 1.5, floored to 1. Target
  // pixels 3 to 5 all sample source pixel 1.
  return static_cast<LONG>(std::floor((targetIndex + 0.5) * sourceSpan / targetSpan));
}

// Rectangles may give their corners in either order; one whose right is left of its left, or whose
// bottom is above its top, runs backward in that direction.
struct StretchCase {
  const char* name;
  RECTL dest;
  RECTL source;
};

class StretchBltTest : public ::testing::TestWithParam<StretchCase> {};

TEST_P(StretchBltTest, EveryTargetPixelTakesTheSourcePixelUnderItsCentre) {
  const StretchCase& c = GetParam();
  TestBitmap source(8, 8, BMF_32BPP);
  TestBitmap target(12, 10);
  source.FillDistinct(5);
  target.FillDistinct(6);
  const auto before = Snapshot(target);
  // Copies, as EngStretchBlt takes non-const pointers.
  RECTL dest = c.dest, from = c.source;
  ASSERT_TRUE(EngStretchBlt(target.so(), source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &dest, &from, nullptr, COLORONCOLOR));
  // Normalised to a left edge and a width whichever way the corners run; e.g. {9, 1, 1, 7} gives
  // left 1 and width 8.
  const LONG dl = std::min(dest.left, dest.right), dw = std::abs(dest.right - dest.left);
  const LONG dt = std::min(dest.top, dest.bottom), dh = std::abs(dest.bottom - dest.top);
  const LONG sl = std::min(from.left, from.right), sw = std::abs(from.right - from.left);
  const LONG st = std::min(from.top, from.bottom), sh = std::abs(from.bottom - from.top);
  // Mirrored when exactly one of the two rectangles runs backward; when both do, as in
  // BothMirrorsCancel, the picture stays upright.
  const bool mirrorX = (dest.right < dest.left) != (from.right < from.left);
  const bool mirrorY = (dest.bottom < dest.top) != (from.bottom < from.top);
  ExpectPixels(
      target, before,
      [&](LONG x, LONG y, ULONG old) {
        if (x < dl || x >= dl + dw || y < dt || y >= dt + dh) return old;
        LONG i = Nearest(x - dl, dw, sw), j = Nearest(y - dt, dh, sh);
        // Counts the sample from the far edge; e.g. in MirroredAcross, with source width 4, i 0
        // becomes 3.
        if (mirrorX) i = sw - 1 - i;
        if (mirrorY) j = sh - 1 - j;
        const LONG sx = sl + i, sy = st + j;
        if (sx < 0 || sx >= 8 || sy < 0 || sy >= 8) return old;  // nothing to sample there
        return TestBitmap::Distinct(sx, sy, 5);
      },
      kMask24);
}

// PastTheSource samples columns 4 to 9 of an 8-wide source, so target columns 8 and beyond, which
// land on 8 or 9, stay unchanged. PastTheTarget draws only where its 25 x 17 rectangle meets the
// 12 x 10 target.
INSTANTIATE_TEST_SUITE_P(
    Stretches, StretchBltTest,
    ::testing::Values(StretchCase{"ThreeTimesWider", {0, 0, 9, 6}, {1, 1, 4, 3}}, StretchCase{"HalfSize", {2, 2, 6, 6}, {0, 0, 8, 8}},
                      StretchCase{"FiveIntoThree", {1, 0, 4, 9}, {2, 0, 7, 3}}, StretchCase{"MirroredAcross", {9, 1, 1, 7}, {0, 0, 4, 3}},
                      StretchCase{"UpsideDown", {0, 9, 12, 0}, {0, 0, 8, 8}}, StretchCase{"BothMirrorsCancel", {8, 8, 0, 0}, {8, 8, 0, 0}},
                      StretchCase{"PastTheTarget", {-5, -2, 20, 15}, {0, 0, 8, 8}},
                      StretchCase{"PastTheSource", {0, 0, 12, 10}, {4, 4, 10, 10}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(StretchBlt, TheClipCutsTheScaledPicture) {
  TestBitmap source(2, 2);
  TestBitmap target(8, 8);
  source.FillDistinct(1);
  target.FillDistinct(2);
  const auto before = Snapshot(target);
  RECTL dest = {0, 0, 8, 8}, from = {0, 0, 2, 2};
  // Covers columns 3 to 5 and rows 1 to 6, cutting across the 4 x 4 blocks in both directions.
  const RECTL clipRect = {3, 1, 6, 7};
  CLIPOBJ clip = RectClip(clipRect);
  // HALFTONE is accepted here, and the expected pixels are still plain blocks of one source pixel
  // each.
  ASSERT_TRUE(EngStretchBlt(target.so(), source.so(), nullptr, &clip, nullptr, nullptr, nullptr, &dest, &from, nullptr, HALFTONE));
  // Nearest(x, 8, 2) = floor((x + 0.5) / 4) = x / 4, so each source pixel fills a 4 x 4 block.
  ExpectPixels(target, before,
               [&](LONG x, LONG y, ULONG old) { return Inside(x, y, clipRect) ? TestBitmap::Distinct(x / 4, y / 4, 1) : old; });
}

TEST(StretchBlt, RefusesMasksModesAndCoordinatesItCannotDraw) {
  TestBitmap source(2, 2);
  TestBitmap target(4, 4);
  RECTL dest = {0, 0, 4, 4}, from = {0, 0, 2, 2};
  SetLastError(0);
  // The source surface is passed a second time, as the mask, and the mask is refused as not
  // supported.
  EXPECT_FALSE(
      EngStretchBlt(target.so(), source.so(), source.so(), nullptr, nullptr, nullptr, nullptr, &dest, &from, nullptr, COLORONCOLOR));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  // Mode 0 lies below the standard stretch modes 1 to 4, and mode 5 lies above them.
  for (ULONG mode : {0u, 5u}) {
    SetLastError(0);
    EXPECT_FALSE(EngStretchBlt(target.so(), source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &dest, &from, nullptr, mode));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  // A width near the largest LONG.
  RECTL huge = {0, 0, 0x7FFFFFFF, 4};
  SetLastError(0);
  EXPECT_FALSE(EngStretchBlt(target.so(), source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &huge, &from, nullptr, COLORONCOLOR));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  // Without a destination rectangle.
  EXPECT_FALSE(EngStretchBlt(target.so(), source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &from, nullptr, COLORONCOLOR));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
