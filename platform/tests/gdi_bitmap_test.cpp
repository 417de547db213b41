// Bitmaps a program draws in memory: DIB sections written through their bits, memory
// contexts, BitBlt and StretchBlt between them, GetObject, and which deletions are refused.
// Expected pixels are computed here from the documented rules, pixel by pixel.
#include <gtest/gtest.h>

#include <cmath>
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
  // A negative biHeight asks for top-down rows. The canvas gets its own memory context, and the
  // bitmap that context held before is kept in previous_ so the destructor can select it back.
  // Callers check bits() for null before drawing.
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
    // The bitmap is selected out before DeleteObject, since a bitmap still held by a context is
    // refused (see SelectedBitmapsAreHeldByTheirContext).
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  // A copy would share the three handles and release them twice.
  DibCanvas(const DibCanvas&) = delete;
  DibCanvas& operator=(const DibCanvas&) = delete;

  uint32_t& At(int x, int y) {
    // Rows of a bottom-up DIB lie bottom row first, so with height 9, y = 0 is memory row 8. At 32
    // bits a row is width * 4 bytes, which is always a multiple of 4, so rows need no padding and
    // the stride is just width.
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

// Gives pixels that differ from their neighbours, with red changing along x, green along y, and a
// fixed blue of 0x5A; each byte wraps at 0xFF. For example, (0,0) gives 0x0B075A and (1,0) gives
// 0x30075A.
uint32_t SourceColour(int x, int y) {
  return static_cast<uint32_t>((x * 37 + 11) & 0xFF) << 16 | static_cast<uint32_t>((y * 53 + 7) & 0xFF) << 8 | 0x5A;
}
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
  // The target is always bottom-up, so both the mixed and the matching row orders are covered.
  for (bool sourceTopDown : {false, true}) {
    DibCanvas source(12, 9, sourceTopDown);
    DibCanvas target(10, 8);
    ASSERT_TRUE(source.bits() && target.bits());
    source.Fill(SourceColour);
    target.Fill([](int, int) { return kTargetColour; });
    ASSERT_TRUE(BitBlt(target.dc(), 2, 1, 5, 4, source.dc(), 3, 2, SRCCOPY));
    ExpectPixels(target, [](int x, int y) -> std::optional<uint32_t> {
      // The target rectangle spans x 2..6 and y 1..4, and target (x, y) shows source (x + 1, y +
      // 1): (2,1) takes source (3,2), and (6,4) takes source (7,5).
      if (x < 2 || x >= 7 || y < 1 || y >= 5) return std::nullopt;
      return SourceColour(x - 2 + 3, y - 1 + 2);
    });
  }
}

TEST(GdiBitmapTest, RasterOperationsCombineSourceAndTarget) {
  const struct {
    DWORD rop;
    // The results are computed in 32 bits; bits that ~ sets in the top byte are masked away by
    // ExpectPixels.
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
      // Source (0,0) lands on target (1,1), so each target pixel is combined with the source pixel
      // one up and one left of it.
      return c.result(SourceColour(x - 1, y - 1), kTargetColour);
    });
  }
}

TEST(GdiBitmapTest, PatternCopyFillsWithTheContextsBrush) {
  DibCanvas target(5, 5);
  target.Fill([](int, int) { return kTargetColour; });
  // DC_BRUSH draws in the colour set by SetDCBrushColor. RGB builds a COLORREF with red in the low
  // byte, while the pixels are read as 0xRRGGBB.
  SelectObject(target.dc(), GetStockObject(DC_BRUSH));
  SetDCBrushColor(target.dc(), RGB(0x12, 0x34, 0x56));
  // PATCOPY uses no source, so a null source context is accepted. Only columns 0 and 1 are filled.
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
    // With the destination moved to (-1,-1), target (x, y) maps to source (x + 1, y + 1). Only x
    // and y up to 2 reach inside the 4 x 4 source: target (0,0) shows source (1,1), while target
    // (3,0) would need source column 4 and is left untouched.
    const int sx = x + 1, sy = y + 1;
    if (sx >= 4 || sy >= 4) return std::nullopt;
    return SourceColour(sx, sy);
  });
  // Nothing to draw is no error, and draws nothing.
  DibCanvas untouched(3, 3);
  untouched.Fill([](int, int) { return kTargetColour; });
  // Three calls with nothing to draw: a zero destination width, a zero source width, and a
  // destination wholly outside the 3 x 3 target.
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
    // SetStretchBltMode returns the previous mode, which shows that a fresh context starts in
    // BLACKONWHITE.
    ASSERT_EQ(SetStretchBltMode(target.dc(), COLORONCOLOR), BLACKONWHITE);
    // With a negative extent the destination origin becomes the far edge, so the covered area
    // stays inside the 12 x 12 target: width -8 at x 10 covers columns 2..9.
    const int xDest = c.width < 0 ? 10 : 1, yDest = c.height < 0 ? 10 : 1;
    ASSERT_TRUE(StretchBlt(target.dc(), xDest, yDest, c.width, c.height, source.dc(), 0, 0, 5, 4, SRCCOPY));
    const int w = std::abs(c.width), h = std::abs(c.height);
    const int left = c.width < 0 ? xDest - w : xDest, top = c.height < 0 ? yDest - h : yDest;
    ExpectPixels(target, [&](int x, int y) -> std::optional<uint32_t> {
      if (x < left || x >= left + w || y < top || y >= top + h) return std::nullopt;
      int sx = Sampled(x - left, w, 5), sy = Sampled(y - top, h, 4);
      // Mirroring reverses the sampled index, so in the width -8 case target column 2 (i = 0,
      // sampled 0) shows source column 4.
      if (c.width < 0) sx = 4 - sx;
      if (c.height < 0) sy = 3 - sy;
      return SourceColour(sx, sy);
    });
  }
}

TEST(GdiBitmapTest, GetObjectDescribesTheBitmap) {
  DibCanvas canvas(7, 3);
  BITMAP description{};
  // A null buffer asks only for the size GetObjectW would write.
  EXPECT_EQ(GetObjectW(canvas.bitmap(), 0, nullptr), static_cast<int>(sizeof(BITMAP)));
  ASSERT_EQ(GetObjectW(canvas.bitmap(), sizeof description, &description), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(description.bmWidth, 7);
  EXPECT_EQ(description.bmHeight, 3);
  // Each row holds 7 pixels of 4 bytes, giving 28 bytes.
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
  // bits starts non-null, so the check after the call shows that a refused creation resets it to
  // nullptr.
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
  // second is created from first, which exercises a memory context made compatible with another
  // memory context.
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
  // A deleted handle describes nothing, so GetObjectW returns 0.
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
  // first has been deleted, so the handle is no longer valid and drawing through it fails.
  EXPECT_EQ(BitBlt(first, 0, 0, 1, 1, nullptr, 0, 0, BLACKNESS), FALSE);
}

// A bitmap's pixels, read by copying it into a canvas of the same size.
std::vector<uint32_t> PixelsOf(HBITMAP bitmap, int width, int height) {
  // The bitmap is selected into a temporary context only for the copy, then selected out before
  // that context is deleted, so the caller can still delete the bitmap. Pixels come back top row
  // first and masked to 24 bits.
  DibCanvas canvas(width, height);
  HDC source = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(source, bitmap);
  EXPECT_TRUE(BitBlt(canvas.dc(), 0, 0, width, height, source, 0, 0, SRCCOPY));
  SelectObject(source, previous);
  DeleteDC(source);
  std::vector<uint32_t> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels.push_back(canvas.At(x, y) & 0xFFFFFF);
  }
  return pixels;
}

// A 3 x 2 picture of 4-bit palette indices, in either row order, and the colour each pixel
// stands for, top row first.
struct PalettePicture {
  // The header and a 16-entry colour table lie next to each other, in the layout of a BITMAPINFO
  // with a longer bmiColors, which is what Info() casts to.
  struct {
    BITMAPINFOHEADER header{};
    RGBQUAD colours[16]{};
  } info;
  std::vector<BYTE> rows;
  std::vector<uint32_t> expected;

  explicit PalettePicture(bool topDown) {
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = 3;
    info.header.biHeight = topDown ? -2 : 2;
    info.header.biPlanes = 1;
    info.header.biBitCount = 4;
    info.header.biCompression = BI_RGB;
    // Only the first 6 palette entries are declared in use.
    info.header.biClrUsed = 6;
    for (BYTE i = 0; i < 6; ++i)
      info.colours[i] = RGBQUAD{static_cast<BYTE>(40 * i), static_cast<BYTE>(200 - 30 * i), static_cast<BYTE>(7 * i), 0};
    // Top row indices 1 2 3, bottom row 4 5 0; each row padded to 4 bytes.
    const std::vector<BYTE> top = {0x12, 0x30, 0, 0};
    const std::vector<BYTE> bottom = {0x45, 0x00, 0, 0};
    // The rows are stored in memory order, so a bottom-up picture stores its bottom row first.
    rows = topDown ? top : bottom;
    const std::vector<BYTE>& second = topDown ? bottom : top;
    rows.insert(rows.end(), second.begin(), second.end());
    // The expected colours are listed top row first, which is the order PixelsOf returns.
    for (int index : {1, 2, 3, 4, 5, 0}) {
      const RGBQUAD& c = info.colours[index];
      expected.push_back(static_cast<uint32_t>(c.rgbRed) << 16 | static_cast<uint32_t>(c.rgbGreen) << 8 | c.rgbBlue);
    }
  }
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(&info); }
};

TEST(GdiBitmapTest, CreateDIBitmapTakesThePictureInEitherRowOrder) {
  for (bool topDown : {false, true}) {
    SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
    PalettePicture picture(topDown);
    HBITMAP bitmap = CreateDIBitmap(nullptr, &picture.info.header, CBM_INIT, picture.rows.data(), picture.Info(), DIB_RGB_COLORS);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(PixelsOf(bitmap, 3, 2), picture.expected);
    EXPECT_TRUE(DeleteObject(bitmap));
  }
}

TEST(GdiBitmapTest, CreateDIBitmapPlacesASmallerPictureByItsFirstRow) {
  const uint32_t black = 0;
  for (bool topDown : {false, true}) {
    SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
    PalettePicture picture(topDown);
    BITMAPINFOHEADER larger = picture.info.header;
    // At 4 bits a pixel a 4-wide row is also 2 bytes padded to 4, so the two picture rows still
    // line up in the larger bitmap. Only the header passed to CreateDIBitmap grows; the data and
    // its colour table keep describing 3 x 2.
    larger.biWidth = 4;
    larger.biHeight = 3;
    HBITMAP bitmap = CreateDIBitmap(nullptr, &larger, CBM_INIT, picture.rows.data(), picture.Info(), DIB_RGB_COLORS);
    ASSERT_NE(bitmap, nullptr);
    // Bottom-up rows start at the bottom edge, top-down rows at the top; the rest stays black.
    const auto& e = picture.expected;
    const std::vector<uint32_t> pictureRows = {e[0], e[1], e[2], black, e[3], e[4], e[5], black};
    std::vector<uint32_t> want(4, black);
    // want starts as one black row of 4. The picture's two rows, each ending in a black fourth
    // column, go below that black row for a bottom-up picture and above it for a top-down one.
    want.insert(topDown ? want.begin() : want.end(), pictureRows.begin(), pictureRows.end());
    EXPECT_EQ(PixelsOf(bitmap, 4, 3), want);
    EXPECT_TRUE(DeleteObject(bitmap));
  }
}

TEST(GdiBitmapTest, CreateDIBitmapWithoutItsPictureIsBlackAndBadCallsAreRefused) {
  PalettePicture picture(false);
  // Without CBM_INIT no picture is read, and every pixel reads back as 0.
  HBITMAP blank = CreateDIBitmap(nullptr, &picture.info.header, 0, nullptr, nullptr, DIB_RGB_COLORS);
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(PixelsOf(blank, 3, 2), std::vector<uint32_t>(6, 0));
  EXPECT_TRUE(DeleteObject(blank));

  // Colour tables holding palette indices are refused, and GetLastError gives ERROR_NOT_SUPPORTED.
  EXPECT_EQ(CreateDIBitmap(nullptr, &picture.info.header, CBM_INIT, picture.rows.data(), picture.Info(), DIB_PAL_COLORS), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  // Further refusals: CBM_INIT with no picture data, a null header, RLE4 compression, and a zero
  // width.
  EXPECT_EQ(CreateDIBitmap(nullptr, &picture.info.header, CBM_INIT, nullptr, picture.Info(), DIB_RGB_COLORS), nullptr);
  EXPECT_EQ(CreateDIBitmap(nullptr, nullptr, 0, nullptr, nullptr, DIB_RGB_COLORS), nullptr);
  PalettePicture compressed(false);
  compressed.info.header.biCompression = BI_RLE4;
  EXPECT_EQ(CreateDIBitmap(nullptr, &compressed.info.header, CBM_INIT, compressed.rows.data(), compressed.Info(), DIB_RGB_COLORS), nullptr);
  PalettePicture wide(false);
  wide.info.header.biWidth = 0;
  EXPECT_EQ(CreateDIBitmap(nullptr, &wide.info.header, 0, nullptr, nullptr, DIB_RGB_COLORS), nullptr);
}

TEST(GdiBitmapTest, TheScreenIsADisplayContextOnTheDesktop) {
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  // A 96-dpi display of 1024 x 768 pixels: its millimetres follow from 25.4 mm an inch.
  const struct {
    int index;
    int value;
  } caps[] = {
      {TECHNOLOGY, DT_RASDISPLAY},
      {HORZRES, 1024},
      {VERTRES, 768},
      {LOGPIXELSX, 96},
      {LOGPIXELSY, 96},
      {BITSPIXEL, 32},
      {PLANES, 1},
      {HORZSIZE, static_cast<int>(std::lround(1024 * 25.4 / 96))},
      {VERTSIZE, static_cast<int>(std::lround(768 * 25.4 / 96))},
  };
  HDC memory = CreateCompatibleDC(nullptr);
  for (const auto& cap : caps) {
    EXPECT_EQ(GetDeviceCaps(screen, cap.index), cap.value) << "index " << cap.index;
    // A memory context reports the same capabilities as the screen.
    EXPECT_EQ(GetDeviceCaps(memory, cap.index), cap.value) << "memory context, index " << cap.index;
  }

  // What is drawn on the screen stays there for the next context.
  DibCanvas canvas(2, 1);
  canvas.Fill([](int x, int) { return x ? 0x123456u : 0xABCDEFu; });
  ASSERT_TRUE(BitBlt(screen, 10, 20, 2, 1, canvas.dc(), 0, 0, SRCCOPY));
  // A second GetDC(nullptr) reads back pixels drawn through the first one, so the screen's
  // contents outlive the context that drew them.
  HDC again = GetDC(nullptr);
  DibCanvas back(2, 1);
  ASSERT_TRUE(BitBlt(back.dc(), 0, 0, 2, 1, again, 10, 20, SRCCOPY));
  EXPECT_EQ(back.At(0, 0) & 0xFFFFFF, 0xABCDEFu);
  EXPECT_EQ(back.At(1, 0) & 0xFFFFFF, 0x123456u);

  // ReleaseDC(NULL) closes screen contexts only.
  EXPECT_EQ(ReleaseDC(nullptr, memory), 0);
  EXPECT_EQ(ReleaseDC(nullptr, again), 1);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 0);
  EXPECT_TRUE(DeleteDC(memory));
}

}  // namespace
