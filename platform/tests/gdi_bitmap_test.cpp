// Bitmaps a program draws in memory: DIB sections written through their bits, memory
// contexts, BitBlt and StretchBlt between them, GetObject, and which deletions are refused.
// Expected pixels are computed here from the documented rules, pixel by pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

#include "win32.h"

namespace {

// A 32-bit DIB section selected into a memory context of its own, with the pixel at (x, y)
// counted from the top row whichever way the rows lie in memory.
class DibCanvas {
 public:
  DibCanvas(int width, int height, bool topDown = false) : width_(width), height_(height), topDown_(topDown) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = topDown ? -height : height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    previous_ = SelectObject(dc_, bitmap_);
  }
  ~DibCanvas() {
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  DibCanvas(const DibCanvas&) = delete;
  DibCanvas& operator=(const DibCanvas&) = delete;

  uint32_t& At(int x, int y) {
    const int row = topDown_ ? y : height_ - 1 - y;
    return static_cast<uint32_t*>(bits_)[static_cast<size_t>(row) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
  }
  void Fill(const std::function<uint32_t(int, int)>& colour) {
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) At(x, y) = colour(x, y);
    }
  }
  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  void* bits() const { return bits_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_, height_;
  bool topDown_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  void* bits_ = nullptr;
};

uint32_t SourceColour(int x, int y) { return static_cast<uint32_t>((x * 37 + 11) & 0xFF) << 16 | static_cast<uint32_t>((y * 53 + 7) & 0xFF) << 8 | 0x5A; }
constexpr uint32_t kTargetColour = 0x336699;

// Every target pixel against the expectation (nullopt: left as it was).
void ExpectPixels(DibCanvas& target, const std::function<std::optional<uint32_t>(int, int)>& expected) {
  for (int y = 0; y < target.height(); ++y) {
    for (int x = 0; x < target.width(); ++x) {
      const uint32_t want = expected(x, y).value_or(kTargetColour) & 0xFFFFFF;
      ASSERT_EQ(target.At(x, y) & 0xFFFFFF, want) << "pixel " << x << "," << y;
    }
  }
}

TEST(GdiBitmapTest, BitBltCopiesTheRectangleFromEitherRowOrder) {
  for (bool sourceTopDown : {false, true}) {
    DibCanvas source(12, 9, sourceTopDown);
    DibCanvas target(10, 8);
    ASSERT_TRUE(source.bits() && target.bits());
    source.Fill(SourceColour);
    target.Fill([](int, int) { return kTargetColour; });
    ASSERT_TRUE(BitBlt(target.dc(), 2, 1, 5, 4, source.dc(), 3, 2, SRCCOPY));
    ExpectPixels(target, [](int x, int y) -> std::optional<uint32_t> {
      if (x < 2 || x >= 7 || y < 1 || y >= 5) return std::nullopt;
      return SourceColour(x - 2 + 3, y - 1 + 2);
    });
  }
}

TEST(GdiBitmapTest, RasterOperationsCombineSourceAndTarget) {
  const struct {
    DWORD rop;
    std::function<uint32_t(uint32_t s, uint32_t d)> result;
  } cases[] = {
      {SRCCOPY, [](uint32_t s, uint32_t) { return s; }},         {NOTSRCCOPY, [](uint32_t s, uint32_t) { return ~s; }},
      {SRCINVERT, [](uint32_t s, uint32_t d) { return s ^ d; }}, {SRCAND, [](uint32_t s, uint32_t d) { return s & d; }},
      {SRCPAINT, [](uint32_t s, uint32_t d) { return s | d; }},  {DSTINVERT, [](uint32_t, uint32_t d) { return ~d; }},
      {BLACKNESS, [](uint32_t, uint32_t) { return 0u; }},        {WHITENESS, [](uint32_t, uint32_t) { return 0xFFFFFFu; }},
  };
  for (const auto& c : cases) {
    DibCanvas source(6, 6);
    DibCanvas target(6, 6);
    source.Fill(SourceColour);
    target.Fill([](int, int) { return kTargetColour; });
    ASSERT_TRUE(BitBlt(target.dc(), 1, 1, 4, 4, source.dc(), 0, 0, c.rop)) << std::hex << c.rop;
    ExpectPixels(target, [&](int x, int y) -> std::optional<uint32_t> {
      if (x < 1 || x >= 5 || y < 1 || y >= 5) return std::nullopt;
      return c.result(SourceColour(x - 1, y - 1), kTargetColour);
    });
  }
}

TEST(GdiBitmapTest, PatternCopyFillsWithTheContextsBrush) {
  DibCanvas target(5, 5);
  target.Fill([](int, int) { return kTargetColour; });
  SelectObject(target.dc(), GetStockObject(DC_BRUSH));
  SetDCBrushColor(target.dc(), RGB(0x12, 0x34, 0x56));
  ASSERT_TRUE(BitBlt(target.dc(), 0, 0, 2, 5, nullptr, 0, 0, PATCOPY));
  ExpectPixels(target, [](int x, int) -> std::optional<uint32_t> {
    if (x >= 2) return std::nullopt;
    return 0x123456u;  // the bitmap's pixels are 0xRRGGBB
  });
}

TEST(GdiBitmapTest, BlitsAreClippedToBothBitmaps) {
  DibCanvas source(4, 4);
  DibCanvas target(6, 6);
  source.Fill(SourceColour);
  target.Fill([](int, int) { return kTargetColour; });
  // Hangs off the target's top-left, and reads past the source's right and bottom.
  ASSERT_TRUE(BitBlt(target.dc(), -1, -1, 8, 8, source.dc(), 0, 0, SRCCOPY));
  ExpectPixels(target, [](int x, int y) -> std::optional<uint32_t> {
    const int sx = x + 1, sy = y + 1;
    if (sx >= 4 || sy >= 4) return std::nullopt;
    return SourceColour(sx, sy);
  });
  // Nothing to draw is no error, and draws nothing.
  DibCanvas untouched(3, 3);
  untouched.Fill([](int, int) { return kTargetColour; });
  EXPECT_TRUE(BitBlt(untouched.dc(), 0, 0, 0, 3, source.dc(), 0, 0, SRCCOPY));
  EXPECT_TRUE(StretchBlt(untouched.dc(), 0, 0, 3, 3, source.dc(), 0, 0, 0, 2, SRCCOPY));
  EXPECT_TRUE(BitBlt(untouched.dc(), 10, 10, 2, 2, source.dc(), 0, 0, SRCCOPY));
  ExpectPixels(untouched, [](int, int) -> std::optional<uint32_t> { return std::nullopt; });
}

// The source pixel under the centre of target pixel i, as the nearest-neighbour rule says.
int Sampled(int i, int targetSpan, int sourceSpan) { return ((2 * i + 1) * sourceSpan) / (2 * targetSpan); }

TEST(GdiBitmapTest, StretchBltTakesTheNearestSourcePixelAndMirrorsReversedExtents) {
  const struct {
    int width, height;  // target extents; negative mirrors
  } cases[] = {{10, 9}, {3, 2}, {7, 7}, {-8, 5}, {6, -4}};
  for (const auto& c : cases) {
    DibCanvas source(5, 4);
    DibCanvas target(12, 12);
    source.Fill(SourceColour);
    target.Fill([](int, int) { return kTargetColour; });
    ASSERT_EQ(SetStretchBltMode(target.dc(), COLORONCOLOR), BLACKONWHITE);
    const int xDest = c.width < 0 ? 10 : 1, yDest = c.height < 0 ? 10 : 1;
    ASSERT_TRUE(StretchBlt(target.dc(), xDest, yDest, c.width, c.height, source.dc(), 0, 0, 5, 4, SRCCOPY));
    const int w = std::abs(c.width), h = std::abs(c.height);
    const int left = c.width < 0 ? xDest - w : xDest, top = c.height < 0 ? yDest - h : yDest;
    ExpectPixels(target, [&](int x, int y) -> std::optional<uint32_t> {
      if (x < left || x >= left + w || y < top || y >= top + h) return std::nullopt;
      int sx = Sampled(x - left, w, 5), sy = Sampled(y - top, h, 4);
      if (c.width < 0) sx = 4 - sx;
      if (c.height < 0) sy = 3 - sy;
      return SourceColour(sx, sy);
    });
  }
}

TEST(GdiBitmapTest, GetObjectDescribesTheBitmap) {
  DibCanvas canvas(7, 3);
  BITMAP description{};
  EXPECT_EQ(GetObjectW(canvas.bitmap(), 0, nullptr), static_cast<int>(sizeof(BITMAP)));
  ASSERT_EQ(GetObjectW(canvas.bitmap(), sizeof description, &description), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(description.bmWidth, 7);
  EXPECT_EQ(description.bmHeight, 3);
  EXPECT_EQ(description.bmWidthBytes, 28);
  EXPECT_EQ(description.bmPlanes, 1);
  EXPECT_EQ(description.bmBitsPixel, 32);
  EXPECT_EQ(description.bmBits, canvas.bits());

  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP compatible = CreateCompatibleBitmap(dc, 0, 5);  // a zero extent gives a 1x1 bitmap
  ASSERT_NE(compatible, nullptr);
  ASSERT_EQ(GetObjectW(compatible, sizeof description, &description), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(description.bmWidth, 1);
  EXPECT_EQ(description.bmHeight, 1);
  EXPECT_EQ(CreateCompatibleBitmap(dc, -1, 5), nullptr);
  EXPECT_TRUE(DeleteObject(compatible));
  EXPECT_TRUE(DeleteDC(dc));
}

TEST(GdiBitmapTest, BadDibSectionsAreRefused) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = reinterpret_cast<void*>(1);
  info.bmiHeader.biWidth = 0;
  info.bmiHeader.biHeight = 4;
  EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
  info.bmiHeader.biWidth = 4;
  info.bmiHeader.biHeight = 0;
  EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

TEST(GdiBitmapTest, SelectedBitmapsAreHeldByTheirContext) {
  HDC first = CreateCompatibleDC(nullptr);
  HDC second = CreateCompatibleDC(first);
  HBITMAP bitmap = CreateCompatibleBitmap(first, 4, 4);
  ASSERT_TRUE(first && second && bitmap);
  HGDIOBJ initial = SelectObject(first, bitmap);
  ASSERT_NE(initial, nullptr);
  // Selected: not into a second context, and not deleted.
  EXPECT_EQ(SelectObject(second, bitmap), nullptr);
  EXPECT_FALSE(DeleteObject(bitmap));
  // Selected out again, it can be deleted.
  EXPECT_EQ(SelectObject(first, initial), bitmap);
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_EQ(GetObjectW(bitmap, 0, nullptr), 0);

  // Deleting the context lets its bitmap go.
  HBITMAP held = CreateCompatibleBitmap(second, 2, 2);
  SelectObject(second, held);
  EXPECT_TRUE(DeleteDC(second));
  EXPECT_TRUE(DeleteObject(held));
  // A memory context prints no document.
  DOCINFOW document{sizeof document, u"x", nullptr, nullptr, 0};
  EXPECT_EQ(StartDocW(first, &document), SP_ERROR);
  EXPECT_TRUE(DeleteDC(first));
  EXPECT_EQ(BitBlt(first, 0, 0, 1, 1, nullptr, 0, 0, BLACKNESS), FALSE);
}

}  // namespace
