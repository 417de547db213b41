// Drawing through a printer's device context: which calls reach the driver's hooks and which
// the engine, and the pixels of fills, rectangles, lines, pictures and text on the page the
// driver writes. Expected pixels are worked out here from the drawing calls.
#include <cmath>
#include <functional>
#include <set>

#include "engine/engine_fixture.h"

namespace {

using kelo::testing::Bgr;
using kelo::testing::DriverPage;
using kelo::testing::DriverPagesParse;
using kelo::testing::EngineDcTest;

// The value expected wherever nothing was drawn on the page.
constexpr ULONG kWhite = 0xFFFFFF;

// Turns a COLORREF into the value the page holds, passing its red, green and blue to Bgr in that
// order.
ULONG Device(COLORREF colour) { return Bgr(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }

class DrawingTest : public EngineDcTest {
 protected:
  // Prints one page drawn by `draw` on a context opened with `settings`; returns the page.
  DriverPage PagePrint(const std::function<void(HDC)>& draw, const DEVMODEW* settings = nullptr) {
    HDC hdc = Open(settings);
    EXPECT_NE(hdc, nullptr) << GetLastError();
    // An empty page fails ExpectPage's size check at once.
    if (!hdc) return {};
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = u"Drawing";
    const int job = StartDocW(hdc, &doc);
    EXPECT_GT(job, 0);
    EXPECT_GT(StartPage(hdc), 0);
    draw(hdc);
    EXPECT_GT(EndPage(hdc), 0);
    EXPECT_GT(EndDoc(hdc), 0);
    EXPECT_TRUE(DeleteDC(hdc));
    // The job's spooled bytes hold the pages the driver wrote, and this page must be the job's
    // only one.
    auto pages = DriverPagesParse(JobData(static_cast<DWORD>(job)));
    EXPECT_EQ(pages.size(), 1u);
    return pages.empty() ? DriverPage{} : pages[0];
  }

  // The drawing calls the driver was handed, in order.
  std::vector<std::string> DrawingCalls() const {
    std::vector<std::string> drawing;
    for (const auto& call : DriverCalls()) {
      // rfind(name, 0) == 0 tests for a prefix, so e.g. "bitblt 0000" is kept and calls of other
      // kinds are dropped.
      for (const char* name : {"bitblt", "copybits", "stretchblt", "textout", "lineto"}) {
        if (call.rfind(name, 0) == 0) drawing.push_back(call);
      }
    }
    return drawing;
  }

  static void ExpectPage(const DriverPage& page, const std::function<ULONG(LONG, LONG)>& expected) {
    // Size checked first, so every Get below falls on the page.
    ASSERT_EQ(page.width, kPageWidth);
    ASSERT_EQ(page.height, kPageHeight);
    for (LONG y = 0; y < kPageHeight; ++y) {
      for (LONG x = 0; x < kPageWidth; ++x) ASSERT_EQ(page.Get(x, y), expected(x, y)) << "pixel " << x << "," << y;
    }
  }
};

// A 24-bit picture: bottom row first, rows padded to 4 bytes, pixel (x, y) of the upright
// picture coloured Distinct(x, y).
struct Picture {
  BITMAPINFO info{};
  std::vector<BYTE> bits;
  // A step in x and a step in y each change their own channel, so neighbouring pixels of these
  // small pictures differ.
  static ULONG Distinct(LONG x, LONG y) { return Bgr(static_cast<BYTE>(0x30 + 40 * x), static_cast<BYTE>(0x10 + 50 * y), 0x99); }

  Picture(LONG width, LONG height, WORD bitCount = 24, bool topDown = false) {
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = topDown ? -height : height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bitCount;
    info.bmiHeader.biCompression = BI_RGB;
    // Each row is rounded up to a multiple of 4 bytes; e.g. width 3 at 24 bits gives 9 bytes,
    // rounded to 12, while at 32 bits the 12 bytes stay 12.
    const size_t stride = (static_cast<size_t>(width) * bitCount / 8 + 3) / 4 * 4;
    bits.assign(stride * static_cast<size_t>(height), 0xEE);  // padding that must never show
    for (LONG y = 0; y < height; ++y) {
      // A bottom-up picture stores upright row 0 last; e.g. with height 2 it is stored as row 1.
      const size_t row = static_cast<size_t>(topDown ? y : height - 1 - y);
      for (LONG x = 0; x < width; ++x) {
        const ULONG colour = Distinct(x, y);
        BYTE* pixel = bits.data() + row * stride + static_cast<size_t>(x * bitCount / 8);
        // Bytes go from the ULONG's least significant byte upward, the third byte at pixel[2].
        pixel[0] = static_cast<BYTE>(colour), pixel[1] = static_cast<BYTE>(colour >> 8), pixel[2] = static_cast<BYTE>(colour >> 16);
        if (bitCount == 32) pixel[3] = 0;
      }
    }
  }
};

// Drawn twice by the hooks test, once through the driver and once through the engine. It covers a
// fill, a same-size copy, a scaled copy, a scaled inverting copy, a line and two characters.
void DrawEverything(HDC hdc) {
  const Picture picture(3, 2);
  PatBlt(hdc, 0, 0, 4, 4, BLACKNESS);
  StretchDIBits(hdc, 5, 0, 3, 2, 0, 0, 3, 2, picture.bits.data(), &picture.info, DIB_RGB_COLORS, SRCCOPY);
  StretchDIBits(hdc, 10, 0, 6, 4, 0, 0, 3, 2, picture.bits.data(), &picture.info, DIB_RGB_COLORS, SRCCOPY);
  StretchDIBits(hdc, 20, 0, 6, 4, 0, 0, 3, 2, picture.bits.data(), &picture.info, DIB_RGB_COLORS, SRCINVERT);
  MoveToEx(hdc, 0, 10, nullptr);
  LineTo(hdc, 30, 12);
  TextOutW(hdc, 2, 14, u"Ab", 2);
}

TEST_F(DrawingTest, HookedCallsGoToTheDriverTheOthersToTheEngineWithTheSamePixels) {
  const DriverPage hooked = PagePrint(DrawEverything);
  // One driver call per drawing call, in order. The fill is bitblt with its ROP4 and the same-size
  // picture is copybits. The scaled copy is stretchblt with the stretch mode (1 here, 4 after
  // HALFTONE below). The scaled SRCINVERT is bitblt 6666, the line carries its ends, and the text
  // its character count.
  EXPECT_EQ(DrawingCalls(),
            (std::vector<std::string>{"bitblt 0000", "copybits", "stretchblt 1", "bitblt 6666", "lineto 0 10 30 12", "textout 2"}));
  DriverCallsClear();
  // With no hooks every drawing call is left to the engine, and the page must come out pixel for
  // pixel the same.
  DriverHooks(0);
  const DriverPage engineOnly = PagePrint(DrawEverything);
  EXPECT_TRUE(DrawingCalls().empty());
  EXPECT_EQ(engineOnly.pixels, hooked.pixels);
  // The page is not all white, so the equality above compares real drawing.
  EXPECT_NE(std::count(hooked.pixels.begin(), hooked.pixels.end(), kWhite), static_cast<long>(hooked.pixels.size()));
}

TEST_F(DrawingTest, PatBltPaintsTheBrushAndClipsAtThePageEdge) {
  const COLORREF colour = RGB(0x12, 0x34, 0x56);
  const DriverPage page = PagePrint([&](HDC hdc) {
    // The context starts with the white stock brush, and the DC brush colour starts white.
    EXPECT_EQ(SelectObject(hdc, GetStockObject(DC_BRUSH)), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SetDCBrushColor(hdc, colour), RGB(255, 255, 255));
    EXPECT_TRUE(PatBlt(hdc, 30, 20, 100, 100, PATCOPY));  // past the right and bottom edges
    EXPECT_TRUE(PatBlt(hdc, 5, 9, -3, -4, PATCOPY));      // corners in either order
    EXPECT_TRUE(PatBlt(hdc, 0, 0, 2, 2, DSTINVERT));      // white becomes black
    SelectObject(hdc, GetStockObject(NULL_BRUSH));
    EXPECT_TRUE(PatBlt(hdc, 10, 10, 5, 5, PATCOPY));  // the null brush paints nothing
  });
  ExpectPage(page, [&](LONG x, LONG y) {
    // Clipped at the page edge, so everything right of 30 and below 20 is filled.
    if (x >= 30 && y >= 20) return Device(colour);
    // Width -3 and height -4 from (5, 9) span columns 2 to 4 and rows 5 to 8.
    if (x >= 2 && x < 5 && y >= 5 && y < 9) return Device(colour);
    // DSTINVERT turns the white page black here.
    if (x < 2 && y < 2) return 0u;
    return kWhite;
  });
}

TEST_F(DrawingTest, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
  const COLORREF pen = RGB(0xA0, 0, 0), brush = RGB(0, 0xB0, 0);
  const DriverPage page = PagePrint([&](HDC hdc) {
    SelectObject(hdc, GetStockObject(DC_PEN));
    SelectObject(hdc, GetStockObject(DC_BRUSH));
    SetDCPenColor(hdc, pen);
    SetDCBrushColor(hdc, brush);
    EXPECT_TRUE(Rectangle(hdc, 2, 3, 9, 8));
    SelectObject(hdc, GetStockObject(NULL_PEN));
    EXPECT_TRUE(Rectangle(hdc, 20, 3, 25, 8));  // without a pen: one pixel less to the right and below
  });
  ExpectPage(page, [&](LONG x, LONG y) {
    // With a pen the rectangle covers (2, 3) to (8, 7), its right and bottom edges one in from 9
    // and 8. The one-pixel outline is in the pen's colour and the inside is in the brush's.
    if (x >= 2 && x <= 8 && y >= 3 && y <= 7) return x == 2 || x == 8 || y == 3 || y == 7 ? Device(pen) : Device(brush);
    // Columns 20 to 23 and rows 3 to 6, all in the brush's colour.
    if (x >= 20 && x < 24 && y >= 3 && y < 7) return Device(brush);
    return kWhite;
  });
}

TEST_F(DrawingTest, LinesRunFromTheCurrentPositionAndLeaveOutTheirEnd) {
  const DriverPage page = PagePrint([&](HDC hdc) {
    POINT previous{};
    EXPECT_TRUE(MoveToEx(hdc, 3, 4, &previous));
    // A fresh context's current position is (0, 0).
    EXPECT_EQ(previous.x, 0);
    EXPECT_EQ(previous.y, 0);
    EXPECT_TRUE(LineTo(hdc, 12, 4));
    EXPECT_TRUE(LineTo(hdc, 12, 9));  // joined: the corner is drawn once, by the second line
    SelectObject(hdc, GetStockObject(NULL_PEN));
    EXPECT_TRUE(LineTo(hdc, 30, 9));  // moves without drawing
    SelectObject(hdc, GetStockObject(BLACK_PEN));
    EXPECT_TRUE(LineTo(hdc, 30, 15));
  });
  ExpectPage(page, [](LONG x, LONG y) {
    // Each line covers its start and leaves out its end point; e.g. the first covers x 3 to 11.
    const bool first = y == 4 && x >= 3 && x < 12;
    const bool second = x == 12 && y >= 4 && y < 9;
    // Starts at (30, 9), where the line drawn with the null pen left the current position.
    const bool third = x == 30 && y >= 9 && y < 15;
    return first || second || third ? 0u : kWhite;
  });
}

TEST_F(DrawingTest, PicturesAreCopiedUprightFromBottomUpAndTopDownRows) {
  // One 24-bit bottom-up picture and one 32-bit top-down picture of the same 3 x 2 colours.
  const Picture bottomUp(3, 2), topDown(3, 2, 32, true);
  const DriverPage page = PagePrint([&](HDC hdc) {
    // The return value is the number of rows drawn.
    EXPECT_EQ(StretchDIBits(hdc, 1, 1, 3, 2, 0, 0, 3, 2, bottomUp.bits.data(), &bottomUp.info, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(StretchDIBits(hdc, 6, 1, 3, 2, 0, 0, 3, 2, topDown.bits.data(), &topDown.info, DIB_RGB_COLORS, SRCCOPY), 2);
    // ySrc of a bottom-up picture counts from its bottom row: this is the lower row.
    EXPECT_EQ(StretchDIBits(hdc, 11, 1, 3, 1, 0, 0, 3, 1, bottomUp.bits.data(), &bottomUp.info, DIB_RGB_COLORS, SRCCOPY), 1);
    // For a top-down picture ySrc 0 is its top row.
    EXPECT_EQ(StretchDIBits(hdc, 16, 1, 3, 1, 0, 0, 3, 1, topDown.bits.data(), &topDown.info, DIB_RGB_COLORS, SRCCOPY), 1);
  });
  ExpectPage(page, [](LONG x, LONG y) {
    if (y >= 1 && y < 3 && x >= 1 && x < 4) return Picture::Distinct(x - 1, y - 1);
    if (y >= 1 && y < 3 && x >= 6 && x < 9) return Picture::Distinct(x - 6, y - 1);
    // The lower upright row of the bottom-up picture, row 1.
    if (y == 1 && x >= 11 && x < 14) return Picture::Distinct(x - 11, 1);
    if (y == 1 && x >= 16 && x < 19) return Picture::Distinct(x - 16, 0);
    return kWhite;
  });
}

TEST_F(DrawingTest, PicturesAreScaledMirroredAndCombined) {
  const Picture picture(3, 2);
  const DriverPage page = PagePrint([&](HDC hdc) {
    SetStretchBltMode(hdc, HALFTONE);
    EXPECT_EQ(StretchDIBits(hdc, 0, 0, 9, 4, 0, 0, 3, 2, picture.bits.data(), &picture.info, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(StretchDIBits(hdc, 18, 0, -9, 4, 0, 0, 3, 2, picture.bits.data(), &picture.info, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(StretchDIBits(hdc, 20, 10, 6, 4, 0, 0, 3, 2, picture.bits.data(), &picture.info, DIB_RGB_COLORS, NOTSRCCOPY), 2);
  });
  // Both HALFTONE copies, plain and mirrored, reach the driver's stretchblt with mode 4; the
  // scaled NOTSRCCOPY reaches it as bitblt 3333.
  EXPECT_EQ(DrawingCalls(), (std::vector<std::string>{"stretchblt 4", "stretchblt 4", "bitblt 3333"}));
  ExpectPage(page, [](LONG x, LONG y) {
    // 9 x 4 from 3 x 2 makes each source pixel a 3 x 2 block; e.g. column 7 shows source column 2.
    if (x < 9 && y < 4) return Picture::Distinct(x / 3, y / 2);
    // The negative width draws columns 9 to 17 from right to left, so column 9 shows source column
    // 2 and column 17 shows source column 0.
    if (x >= 9 && x < 18 && y < 4) return Picture::Distinct(2 - (x - 9) / 3, y / 2);
    // NOTSRCCOPY inverts each colour, and the mask drops the top byte that ~ sets.
    if (x >= 20 && x < 26 && y >= 10 && y < 14) return ~Picture::Distinct((x - 20) / 2, (y - 10) / 2) & kWhite;
    return kWhite;
  });
}

TEST_F(DrawingTest, MaskedPicturesAreTranslatedIntoTheDevicesColours) {
  // Red in the low byte, then green and blue; and five-six-five fields.
  struct Masked {
    BITMAPINFOHEADER header;
    DWORD masks[3];
  };
  Masked rgb{}, packed{};
  // Each header gives 2 x 1 pixels, bottom-up, one plane and 32 bits per pixel, with colours taken
  // by the three masks after it.
  for (Masked* m : {&rgb, &packed}) m->header = {sizeof(BITMAPINFOHEADER), 2, 1, 1, 32, BI_BITFIELDS, 0, 0, 0, 0, 0};
  rgb.masks[0] = 0x0000FF, rgb.masks[1] = 0x00FF00, rgb.masks[2] = 0xFF0000;
  packed.masks[0] = 0xF800, packed.masks[1] = 0x07E0, packed.masks[2] = 0x001F;
  const DWORD rgbBits[2] = {0x00332211, 0x00CCBBAA};
  // Red 31, green 0, blue 10; then red 1, green 63, blue 0.
  const DWORD packedBits[2] = {(31u << 11) | (0u << 5) | 10u, (1u << 11) | (63u << 5) | 0u};
  const DriverPage page = PagePrint([&](HDC hdc) {
    EXPECT_EQ(StretchDIBits(hdc, 0, 0, 2, 1, 0, 0, 2, 1, rgbBits, reinterpret_cast<BITMAPINFO*>(&rgb), DIB_RGB_COLORS, SRCCOPY), 1);
    EXPECT_EQ(StretchDIBits(hdc, 0, 1, 2, 1, 0, 0, 2, 1, packedBits, reinterpret_cast<BITMAPINFO*>(&packed), DIB_RGB_COLORS, SRCCOPY), 1);
  });
  // A field's value scaled to 0..255 and rounded; e.g. blue 10 of 31 gives 82, and red 1 of 31
  // gives 8.
  auto scale = [](int value, int maximum) { return static_cast<BYTE>(std::lround(value * 255.0 / maximum)); };
  EXPECT_EQ(page.Get(0, 0), Bgr(0x11, 0x22, 0x33));
  EXPECT_EQ(page.Get(1, 0), Bgr(0xAA, 0xBB, 0xCC));
  // Red at its maximum of 31 becomes 255.
  EXPECT_EQ(page.Get(0, 1), Bgr(255, 0, scale(10, 31)));
  EXPECT_EQ(page.Get(1, 1), Bgr(scale(1, 31), 255, 0));
}

TEST_F(DrawingTest, TextShowsTheBuiltInFontInItsCells) {
  const COLORREF ink = RGB(0x10, 0x20, 0x30), paper = RGB(0xF0, 0xE0, 0x00);
  const DriverPage page = PagePrint([&](HDC hdc) {
    SetTextColor(hdc, ink);
    SetBkColor(hdc, paper);
    EXPECT_TRUE(TextOutW(hdc, 1, 2, u"H \x20AC", 3));  // a letter, a space, a character the font lacks
    SetBkMode(hdc, TRANSPARENT);
    EXPECT_TRUE(TextOutW(hdc, 1, 12, u"H", 1));
  });
  // Cells are 6 x 8 at 96 dpi, the glyph in the top-left 5 x 7 of each.
  std::set<std::pair<LONG, LONG>> letter, transparentLetter;
  for (LONG y = 0; y < kPageHeight; ++y) {
    for (LONG x = 0; x < kPageWidth; ++x) {
      const ULONG pixel = page.Get(x, y);
      // The opaque text spans three 6-wide cells from x 1, so columns 1 to 18 and rows 2 to 9.
      const bool inBox = x >= 1 && x < 19 && y >= 2 && y < 10;
      // The transparent H fills one cell, columns 1 to 6 and rows 12 to 19; everything outside
      // both boxes stays white.
      if (!inBox && !(y >= 12 && y < 20 && x >= 1 && x < 7)) {
        ASSERT_EQ(pixel, kWhite) << x << "," << y;
        continue;
      }
      if (y >= 12) {
        // In transparent mode the background is not painted, so each pixel is ink or the page's
        // white.
        ASSERT_TRUE(pixel == Device(ink) || pixel == kWhite) << x << "," << y;
        if (pixel == Device(ink)) transparentLetter.insert({x - 1, y - 12});
        continue;
      }
      // In opaque mode every cell pixel is ink or the background colour.
      ASSERT_TRUE(pixel == Device(ink) || pixel == Device(paper)) << x << "," << y;
      const LONG cell = (x - 1) / 6, cx = (x - 1) % 6, cy = y - 2;
      const bool isInk = pixel == Device(ink);
      // The sixth column and the eighth row of each cell are the gap between glyphs.
      if (cx == 5 || cy == 7) {
        EXPECT_FALSE(isInk) << "spacing " << x << "," << y;
      }
      if (cell == 0 && isInk) letter.insert({cx, cy});
      if (cell == 1) {
        EXPECT_FALSE(isInk) << "space " << x << "," << y;
      }
      // The missing character shows as the outline of its glyph box.
      if (cell == 2 && cx < 5 && cy < 7) {
        // Ink only on columns 0 and 4 and rows 0 and 6 of the 5 x 7 glyph box.
        EXPECT_EQ(isInk, cx == 0 || cx == 4 || cy == 0 || cy == 6) << "box " << x << "," << y;
      }
    }
  }
  EXPECT_FALSE(letter.empty());
  EXPECT_EQ(transparentLetter, letter);  // the same glyph, on the page's own white
}

TEST_F(DrawingTest, TextIsScaledWithTheDevicesResolution) {
  DEVMODEW fine{};
  fine.dmSize = sizeof fine;
  fine.dmSpecVersion = DM_SPECVERSION;
  fine.dmFields = DM_PRINTQUALITY;
  fine.dmPrintQuality = 300;  // three times 96 dpi, rounded
  auto inked = [](const DriverPage& page) {
    std::set<std::pair<LONG, LONG>> pixels;
    for (LONG y = 0; y < kPageHeight; ++y) {
      for (LONG x = 0; x < kPageWidth; ++x) {
        // The default text colour is black, so ink pixels read 0.
        if (page.Get(x, y) == 0) pixels.insert({x, y});
      }
    }
    return pixels;
  };
  auto draw = [](HDC hdc) { EXPECT_TRUE(TextOutW(hdc, 0, 0, u"k", 1)); };
  const auto small = inked(PagePrint(draw));
  const auto large = inked(PagePrint(draw, &fine));
  std::set<std::pair<LONG, LONG>> scaled;
  // Each inked pixel at 96 dpi becomes a 3 x 3 block; e.g. (1, 2) becomes columns 3 to 5 of rows 6
  // to 8.
  for (auto [x, y] : small) {
    for (LONG dy = 0; dy < 3; ++dy) {
      for (LONG dx = 0; dx < 3; ++dx) scaled.insert({3 * x + dx, 3 * y + dy});
    }
  }
  // Keeps two empty sets from passing as equal.
  ASSERT_FALSE(small.empty());
  EXPECT_EQ(large, scaled);
}

TEST_F(DrawingTest, DrawingCallsRefuseWhatTheyCannotDraw) {
  HDC hdc = Open();
  ASSERT_NE(hdc, nullptr);
  Picture picture(2, 2);
  auto expectRefused = [](bool refused, DWORD error) {
    EXPECT_TRUE(refused);
    EXPECT_EQ(GetLastError(), error);
    // Reset so the next check sees only the error its own call set.
    SetLastError(0);
  };
  SetLastError(0);
  // SRCCOPY needs a source, and PatBlt takes none.
  expectRefused(!PatBlt(hdc, 0, 0, 4, 4, SRCCOPY), ERROR_INVALID_PARAMETER);
  // A width near the largest int.
  expectRefused(!PatBlt(hdc, 0, 0, 0x7FFFFFFF, 4, PATCOPY), ERROR_INVALID_PARAMETER);
  // A count of 3 with no string.
  expectRefused(!TextOutW(hdc, 0, 0, nullptr, 3), ERROR_INVALID_PARAMETER);
  expectRefused(!LineTo(hdc, 0x7FFFFFFF, 0), ERROR_INVALID_PARAMETER);
  // A DC handle is not an object that can be selected.
  expectRefused(SelectObject(hdc, reinterpret_cast<HGDIOBJ>(hdc)) == nullptr, ERROR_INVALID_HANDLE);
  // 7 is neither OPAQUE nor TRANSPARENT.
  expectRefused(SetBkMode(hdc, 7) == 0, ERROR_INVALID_PARAMETER);
  auto stretch = [&](const BITMAPINFO* info, const void* bits) {
    return StretchDIBits(hdc, 0, 0, 2, 2, 0, 0, 2, 2, bits, info, DIB_RGB_COLORS, SRCCOPY) == 0;
  };
  BITMAPINFO eightBit = picture.info;
  eightBit.bmiHeader.biBitCount = 8;
  // 8-bit pictures are refused as not supported.
  expectRefused(stretch(&eightBit, picture.bits.data()), ERROR_NOT_SUPPORTED);
  BITMAPINFO twoPlanes = picture.info;
  twoPlanes.bmiHeader.biPlanes = 2;
  // Any number of planes but 1 is refused.
  expectRefused(stretch(&twoPlanes, picture.bits.data()), ERROR_INVALID_PARAMETER);
  BITMAPINFO shortImage = picture.info;
  shortImage.bmiHeader.biSizeImage = 8;  // two rows of 8 bytes need 16
  expectRefused(stretch(&shortImage, picture.bits.data()), ERROR_INVALID_PARAMETER);
  struct {
    BITMAPINFOHEADER header;
    DWORD masks[3];
  } badMasks = {picture.info.bmiHeader, {0xFF, 0xFF00, 0}};  // no blue
  badMasks.header.biCompression = BI_BITFIELDS;
  badMasks.header.biBitCount = 32;
  // Masks with a zero blue field.
  expectRefused(stretch(reinterpret_cast<BITMAPINFO*>(&badMasks), picture.bits.data()), ERROR_INVALID_PARAMETER);
  // No pixel bits.
  expectRefused(stretch(&picture.info, nullptr), ERROR_INVALID_PARAMETER);
  // A destination width of 0.
  expectRefused(StretchDIBits(hdc, 0, 0, 0, 2, 0, 0, 2, 2, picture.bits.data(), &picture.info, DIB_RGB_COLORS, SRCCOPY) == 0,
                ERROR_INVALID_PARAMETER);
  ASSERT_TRUE(DeleteDC(hdc));
  // After DeleteDC the handle refers to nothing, so calls on it fail with ERROR_INVALID_HANDLE.
  expectRefused(!PatBlt(hdc, 0, 0, 4, 4, PATCOPY), ERROR_INVALID_HANDLE);
  expectRefused(!TextOutW(hdc, 0, 0, u"x", 1), ERROR_INVALID_HANDLE);
}

}  // namespace
