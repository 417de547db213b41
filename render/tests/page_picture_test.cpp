// The page picture's turns, mirror, debug-file order and margin canvas on small pictures
// whose every pixel names its own row and column, checked against the mapping each step
// promises.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>
#include <vector>

#include "page/margin_canvas.h"
#include "page/picture_turn.h"

namespace {

struct Freed {
  void operator()(BYTE* bytes) const { free(bytes); }
};
using Picture = std::unique_ptr<BYTE, Freed>;

// A width x height picture whose pixel (row, column) is (row, column, 0x5A).
std::vector<BYTE> NamedPicture(LONG width, LONG height) {
  std::vector<BYTE> picture;
  for (LONG row = 0; row < height; ++row) {
    for (LONG column = 0; column < width; ++column) {
      picture.insert(picture.end(), {static_cast<BYTE>(row), static_cast<BYTE>(column), 0x5A});
    }
  }
  return picture;
}

struct Pixel {
  BYTE a, b, c;
  bool operator==(const Pixel&) const = default;
};

Pixel At(const BYTE* picture, LONG width, LONG row, LONG column) {
  const BYTE* p = picture + (static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)) * 3;
  return {p[0], p[1], p[2]};
}

Pixel Named(LONG row, LONG column) { return {static_cast<BYTE>(row), static_cast<BYTE>(column), 0x5A}; }

struct Size {
  LONG width, height;
};
// One pixel, one row, one column, odd sizes, and a size that crosses the turn's tiles.
const Size kSizes[] = {{1, 1}, {4, 1}, {1, 4}, {3, 2}, {5, 7}, {33, 70}, {97, 40}};

TEST(PagePictureTest, Turn180PutsEveryPixelAtTheOppositeCorner) {
  for (const Size size : kSizes) {
    const std::vector<BYTE> in = NamedPicture(size.width, size.height);
    Picture out(PictureTurn180(in.data(), size.width, size.height));
    ASSERT_TRUE(out);
    for (LONG row = 0; row < size.height; ++row) {
      for (LONG column = 0; column < size.width; ++column) {
        ASSERT_EQ(At(out.get(), size.width, row, column), Named(size.height - 1 - row, size.width - 1 - column))
            << size.width << "x" << size.height << " at " << row << "," << column;
      }
    }
  }
}

TEST(PagePictureTest, MirrorReversesEachRowInPlace) {
  for (const Size size : kSizes) {
    const std::vector<BYTE> in = NamedPicture(size.width, size.height);
    Picture out(PictureMirror(in.data(), size.width, size.height));
    ASSERT_TRUE(out);
    for (LONG row = 0; row < size.height; ++row) {
      for (LONG column = 0; column < size.width; ++column) {
        ASSERT_EQ(At(out.get(), size.width, row, column), Named(row, size.width - 1 - column)) << size.width << "x" << size.height;
      }
    }
  }
}

TEST(PagePictureTest, Turn180ThenMirrorIsAFlipTopToBottom) {
  const std::vector<BYTE> in = NamedPicture(6, 5);
  Picture turned(PictureTurn180(in.data(), 6, 5));
  Picture both(PictureMirror(turned.get(), 6, 5));
  for (LONG row = 0; row < 5; ++row) {
    for (LONG column = 0; column < 6; ++column) EXPECT_EQ(At(both.get(), 6, row, column), Named(4 - row, column));
  }
}

TEST(PagePictureTest, QuarterTurnClockwiseMakesTheFirstColumnReadBottomUpTheFirstRow) {
  for (const Size size : kSizes) {
    const std::vector<BYTE> in = NamedPicture(size.width, size.height);
    Picture out(PictureTurnClockwise(in.data(), size.width, size.height));
    ASSERT_TRUE(out);
    // The output is height pixels wide and width rows high; its pixel (row x, column
    // height - 1 - y) is the input's (y, x).
    for (LONG y = 0; y < size.height; ++y) {
      for (LONG x = 0; x < size.width; ++x) {
        ASSERT_EQ(At(out.get(), size.height, x, size.height - 1 - y), Named(y, x)) << size.width << "x" << size.height;
      }
    }
  }
}

TEST(PagePictureTest, TheDebugCopyIsBottomUpWithTheOuterBytesSwapped) {
  for (const Size size : kSizes) {
    const std::vector<BYTE> in = NamedPicture(size.width, size.height);
    Picture out(PictureBottomUpBgr(in.data(), size.width, size.height));
    ASSERT_TRUE(out);
    for (LONG row = 0; row < size.height; ++row) {
      for (LONG column = 0; column < size.width; ++column) {
        const Pixel expected = {0x5A, static_cast<BYTE>(column), static_cast<BYTE>(size.height - 1 - row)};
        ASSERT_EQ(At(out.get(), size.width, row, column), expected);
      }
    }
  }
}

TEST(PagePictureTest, SidesThatDescribeNoPictureAllocateNothing) {
  const BYTE pixel[3] = {1, 2, 3};
  EXPECT_EQ(PictureBytes(0, 5), 0u);
  EXPECT_EQ(PictureBytes(5, -1), 0u);
  EXPECT_EQ(PictureBytes(4, 2), 24u);
  EXPECT_EQ(PictureTurn180(pixel, 0, 1), nullptr);
  EXPECT_EQ(PictureMirror(pixel, 1, 0), nullptr);
  EXPECT_EQ(PictureTurnClockwise(pixel, -1, 1), nullptr);
  EXPECT_EQ(MarginCanvasBuild(pixel, 1, 1, 0, 4, 0, 0), nullptr);
}

struct CanvasCase {
  LONG width, height, canvasWidth, canvasHeight, x, y;
};

TEST(PagePictureTest, TheCanvasIsWhiteAroundThePicturePlacedAtItsPositionAndCutAtTheEdges) {
  const CanvasCase cases[] = {
      {4, 4, 4, 4, 0, 0},   // the picture is the canvas
      {2, 2, 8, 8, 4, 4},   // inside, white on every side
      {6, 5, 8, 8, 4, 4},   // cut at the right and at the bottom
      {3, 3, 8, 4, 0, 2},   // cut at the bottom only
      {3, 3, 8, 8, 8, 0},   // beyond the right edge: all white
      {3, 3, 8, 8, 0, 12},  // below the bottom: all white
  };
  for (const CanvasCase& c : cases) {
    const std::vector<BYTE> in = NamedPicture(c.width, c.height);
    Picture canvas(MarginCanvasBuild(in.data(), c.width, c.height, c.canvasWidth, c.canvasHeight, c.x, c.y));
    ASSERT_TRUE(canvas);
    for (LONG row = 0; row < c.canvasHeight; ++row) {
      for (LONG column = 0; column < c.canvasWidth; ++column) {
        const bool covered = row >= c.y && row < c.y + c.height && column >= c.x && column < c.x + c.width;
        const Pixel expected = covered ? Named(row - c.y, column - c.x) : Pixel{0xFF, 0xFF, 0xFF};
        ASSERT_EQ(At(canvas.get(), c.canvasWidth, row, column), expected)
            << c.width << "x" << c.height << " at " << c.x << "," << c.y << ": " << row << "," << column;
      }
    }
  }
}

TEST(PagePictureTest, MarginsBecomeWholePixelsInStepsOfFour) {
  struct Case {
    LONG resolution;
    DWORD margin;
    LONG pixels;
  };
  // clang-format off
  const Case cases[] = {
      {300, 0, 0},
      {300, 500, 56},   // 5 mm: 50 tenths, (15000 + 127) / 254 = 59, down to 56
      {300, 100, 12},   // 1 mm: (3000 + 127) / 254 = 12
      {300, 99, 8},     // 0.99 mm truncates to 9 tenths: 2827 / 254 = 11, down to 8
      {600, 500, 116},  // (30000 + 127) / 254 = 118, down to 116
      {300, 9, 0},      // below a tenth of a millimetre
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(MarginPixels(c.resolution, c.margin), c.pixels) << c.resolution << " dpi, " << c.margin;
  // A margin no label has still gives a position, far beyond any canvas.
  const LONG huge = MarginPixels(300, 0xFFFFFFF0u);
  EXPECT_GT(huge, 10000);
  EXPECT_EQ(huge % 4, 0);
}

}  // namespace
