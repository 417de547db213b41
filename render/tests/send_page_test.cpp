// The page output of the render driver end to end in one process: a program draws a picture
// through the application side of the engine onto a printer of keloprn, and the job's data
// is read back from the spool file. Every expectation is computed here from the page rules
// (form sizes, margins, turns, grey levels), never taken from the driver.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver_install.h"
#include "job/page_record.h"
#include "kelo_test_support.h"
#include "model/model_record.h"
#include "settings/default_settings.h"
#include "win32.h"

namespace {

struct Rgb {
  BYTE r, g, b;
  bool operator==(const Rgb&) const = default;
};
constexpr Rgb kWhite = {0xFF, 0xFF, 0xFF};

// A picture the program draws, top row first.
struct Drawing {
  LONG width = 0;
  LONG height = 0;
  std::vector<Rgb> pixels;
  Rgb At(LONG row, LONG column) const { return pixels[static_cast<size_t>(row * width + column)]; }
};

// Every pixel a different colour that no step could produce by accident.
Drawing DistinctDrawing(LONG width, LONG height) {
  Drawing drawing{width, height, {}};
  for (LONG row = 0; row < height; ++row) {
    for (LONG column = 0; column < width; ++column) {
      drawing.pixels.push_back({static_cast<BYTE>(row * 7 + 1), static_cast<BYTE>(column * 5 + 2), static_cast<BYTE>((row + column) * 3)});
    }
  }
  return drawing;
}

// A page side of `micrometres` in surface pixels at 300 dpi: whole pixels from tenths of a
// millimetre, then up to a multiple of 4.
LONG SidePixels(LONG micrometres) {
  const LONG pixels = (300 * (micrometres / 100) + 127) / 254;
  return (pixels + 3) / 4 * 4;
}

// The "Label 2(in)x1(in)" form: 50800 x 25400 micrometres, entry 11 of the model's forms.
constexpr short kSmallForm = 0x4000 + 11;
constexpr LONG kFormWidth = 50800;
constexpr LONG kFormLength = 25400;

struct Page {
  PageHeader header{};
  std::vector<BYTE> data;
  Rgb At(LONG row, LONG column) const {
    const BYTE* p = &data[static_cast<size_t>(row * header.Width + column) * 3];
    return {p[0], p[1], p[2]};
  }
};

class SendPageTest : public kelo::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    kelo::testing::TestDriver driver;
    driver.name = u"RZ-T300";
    driver.renderLibrary = KELOPRN_LIBRARY;
    driver.dataFile = u"rzt300.dat";
    driver.dataSource = KELO_MODEL_DATA_FILE;
    driver.configLibrary = KELO_SPOOL_TEST_CONFIG;
    ASSERT_TRUE(kelo::testing::TestDriverInstall(driver)) << GetLastError();
    HANDLE added = kelo::testing::TestQueueAdd(u"Label", u"USB001", driver.name);
    ASSERT_NE(added, nullptr) << GetLastError();
    ClosePrinter(added);

    std::u16string modelPath = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\rzt300.dat";
    ModelRecord* model = ModelRecordLoad(modelPath.c_str());
    ASSERT_NE(model, nullptr);
    DefaultSettingsForModel(model, u"RZ-T300", &settings_, nullptr);
    ModelRecordFree(model);
    // The small form, no colour management: every byte of the page is predictable.
    settings_.dmPublic.dmPaperSize = kSmallForm;
    settings_.dmPublic.dmFields |= DM_PAPERSIZE;
    settings_.ext.CmsMode = 1;
  }

  // Draws `drawing` at (0, 0) at its own size on one page and returns the page as spooled.
  Page Print(const Drawing& drawing, LONG* surfaceWidth = nullptr, LONG* surfaceHeight = nullptr) {
    Page page;
    HDC hdc = CreateDCW(u"WINSPOOL", u"Label", nullptr, &settings_.dmPublic);
    EXPECT_NE(hdc, nullptr) << GetLastError();
    if (!hdc) return page;
    if (surfaceWidth) *surfaceWidth = GetDeviceCaps(hdc, HORZRES);
    if (surfaceHeight) *surfaceHeight = GetDeviceCaps(hdc, VERTRES);
    DOCINFOW document{};
    document.cbSize = sizeof document;
    document.lpszDocName = u"page";
    const int job = StartDocW(hdc, &document);
    EXPECT_GT(job, 0);
    EXPECT_GT(StartPage(hdc), 0);
    // Blue-green-red rows, top row first, each padded to whole words.
    const size_t rowBytes = (static_cast<size_t>(drawing.width) * 3 + 3) / 4 * 4;
    std::vector<BYTE> rows(rowBytes * static_cast<size_t>(drawing.height));
    for (LONG row = 0; row < drawing.height; ++row) {
      for (LONG column = 0; column < drawing.width; ++column) {
        BYTE* p = &rows[static_cast<size_t>(row) * rowBytes + static_cast<size_t>(column) * 3];
        const Rgb colour = drawing.At(row, column);
        p[0] = colour.b;
        p[1] = colour.g;
        p[2] = colour.r;
      }
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = drawing.width;
    info.bmiHeader.biHeight = -drawing.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    EXPECT_EQ(StretchDIBits(hdc, 0, 0, drawing.width, drawing.height, 0, 0, drawing.width, drawing.height, rows.data(), &info,
                            DIB_RGB_COLORS, SRCCOPY),
              drawing.height);
    EXPECT_GT(EndPage(hdc), 0) << GetLastError();
    EXPECT_GT(EndDoc(hdc), 0);
    DeleteDC(hdc);

    char name[32];
    std::snprintf(name, sizeof name, "%05d.SPL", job);
    const std::string spooled = kelo::testing::ReadHostFile(HostPath(std::string("C:\\Windows\\System32\\spool\\PRINTERS\\") + name));
    EXPECT_GE(spooled.size(), static_cast<size_t>(PAGE_HEADER_SIZE));
    if (spooled.size() < PAGE_HEADER_SIZE) return page;
    PageHeaderDecode(reinterpret_cast<const BYTE*>(spooled.data()), &page.header);
    page.data.assign(spooled.begin() + PAGE_HEADER_SIZE, spooled.end());
    EXPECT_EQ(page.data.size(), page.header.DataLength) << "one page record and nothing else";
    return page;
  }

  // What the surface holds at (row, column) after the drawing: the drawing, else white paper.
  static Rgb Surface(const Drawing& drawing, LONG row, LONG column) {
    return row < drawing.height && column < drawing.width ? drawing.At(row, column) : kWhite;
  }

  DocumentSettings settings_{};
};

// The data length of a width x height picture: 3 bytes a pixel, up to a multiple of 128.
DWORD DataLength(LONG width, LONG height) { return static_cast<DWORD>((width * height * 3 + 127) / 128 * 128); }

TEST_F(SendPageTest, APlainPortraitPageIsTheSurfaceTopRowFirstInRedGreenBlue) {
  settings_.dmPublic.dmCopies = 3;
  settings_.dmPublic.dmPrintQuality = -2;
  settings_.dmPublic.dmMediaType = 7;
  settings_.ext.CutMode = 0;
  settings_.ext.CutPos = 2;
  settings_.ext.cutPages = 5;
  settings_.ext.PageKinds = 1;
  settings_.ext.ScaleMode = 2;
  const Drawing drawing = DistinctDrawing(40, 30);
  LONG width = 0, height = 0;
  const Page page = Print(drawing, &width, &height);
  const LONG pw = SidePixels(kFormWidth), pl = SidePixels(kFormLength);
  ASSERT_EQ(pw, 600);
  ASSERT_EQ(pl, 300);
  EXPECT_EQ(width, pw);
  EXPECT_EQ(height, pl);

  const PageHeader& h = page.header;
  EXPECT_TRUE(PageHeaderHasMagic(&h));
  EXPECT_EQ(h.Cmd, 1u);
  EXPECT_EQ(h.pLen, 128u);
  EXPECT_EQ(h.ParamLength, 56u);
  EXPECT_EQ(h.Width, pw);
  EXPECT_EQ(h.Height, pl);
  EXPECT_EQ(h.DataLength, DataLength(pw, pl));
  EXPECT_EQ(h.Copies, 3);
  EXPECT_EQ(h.BytesPerPixel, 3);
  EXPECT_EQ(h.Quality, 2);
  EXPECT_EQ(h.CutPos, 2);
  EXPECT_EQ(h.CutMode, 4);  // 0 travels as 4
  EXPECT_EQ(h.cutPages, 5);
  EXPECT_EQ(h.PageKinds, 1);
  EXPECT_EQ(h.MediaType, 7);
  EXPECT_EQ(h.Reserved, 0);
  EXPECT_EQ(h.ScaleMode, 2);
  for (BYTE zero : h.Zero) EXPECT_EQ(zero, 0);

  ASSERT_EQ(page.data.size(), DataLength(pw, pl));
  for (LONG row = 0; row < pl; ++row) {
    for (LONG column = 0; column < pw; ++column) {
      ASSERT_EQ(page.At(row, column), Surface(drawing, row, column)) << row << "," << column;
    }
  }
  for (size_t i = static_cast<size_t>(pw * pl * 3); i < page.data.size(); ++i) EXPECT_EQ(page.data[i], 0) << "padding";
}

TEST_F(SendPageTest, TurnedAndMirroredThePageIsFlippedTopToBottom) {
  settings_.ext.Img_180 = 1;
  settings_.ext.Mirror = 1;
  const Drawing drawing = DistinctDrawing(50, 20);
  const Page page = Print(drawing);
  const LONG pw = SidePixels(kFormWidth), pl = SidePixels(kFormLength);
  ASSERT_EQ(page.data.size(), DataLength(pw, pl));
  for (LONG row = 0; row < pl; ++row) {
    for (LONG column = 0; column < pw; ++column) {
      ASSERT_EQ(page.At(row, column), Surface(drawing, pl - 1 - row, column)) << row << "," << column;
    }
  }
}

TEST_F(SendPageTest, TopAndLeftMarginsShiftThePictureOnAWhitePage) {
  settings_.ext.Margin[0] = 500;  // top, 1/100 mm
  settings_.ext.Margin[2] = 500;  // left
  const Drawing drawing = DistinctDrawing(30, 25);
  LONG width = 0, height = 0;
  const Page page = Print(drawing, &width, &height);
  // The surface loses the margins; the page keeps the printable area.
  EXPECT_EQ(width, SidePixels(kFormWidth - 500 * 10));
  EXPECT_EQ(height, SidePixels(kFormLength - 500 * 10));
  const LONG pw = SidePixels(kFormWidth), pl = SidePixels(kFormLength);
  EXPECT_EQ(page.header.Width, pw);
  EXPECT_EQ(page.header.Height, pl);
  // 5 mm at 300 dpi: (300 x 50 + 127) / 254 = 59, down to a multiple of 4.
  const LONG shift = 56;
  ASSERT_EQ(page.data.size(), DataLength(pw, pl));
  for (LONG row = 0; row < pl; ++row) {
    for (LONG column = 0; column < pw; ++column) {
      const bool onSurface = row >= shift && column >= shift && row - shift < height && column - shift < width;
      const Rgb expected = onSurface ? Surface(drawing, row - shift, column - shift) : kWhite;
      ASSERT_EQ(page.At(row, column), expected) << row << "," << column;
    }
  }
}

TEST_F(SendPageTest, ALandscapePageGoesOutTurnedAQuarterClockwise) {
  settings_.dmPublic.dmOrientation = DMORIENT_LANDSCAPE;
  const Drawing drawing = DistinctDrawing(20, 45);
  LONG width = 0, height = 0;
  const Page page = Print(drawing, &width, &height);
  // In landscape the surface is as wide as the label is long.
  const LONG pw = SidePixels(kFormLength), pl = SidePixels(kFormWidth);
  ASSERT_EQ(width, pw);
  ASSERT_EQ(height, pl);
  EXPECT_EQ(page.header.Width, pl);
  EXPECT_EQ(page.header.Height, pw);
  ASSERT_EQ(page.data.size(), DataLength(pl, pw));
  // Device row x is the surface's column x read from the bottom up.
  for (LONG row = 0; row < pw; ++row) {
    for (LONG column = 0; column < pl; ++column) {
      ASSERT_EQ(page.At(row, column), Surface(drawing, pl - 1 - column, row)) << row << "," << column;
    }
  }
}

// The grey level of a colour pixel: luminance from the JPEG weights, computed in double and
// kept in single precision, truncated and held within a byte.
BYTE Grey(Rgb colour) {
  const auto y = static_cast<float>((0.587 * colour.g + 0.299 * colour.r) + 0.114 * colour.b);
  const int grey = static_cast<int>(y);
  return static_cast<BYTE>(grey < 0 ? 0 : grey > 255 ? 255 : grey);
}

TEST_F(SendPageTest, AMonochromePageComesOutGrey) {
  settings_.dmPublic.dmColor = DMCOLOR_MONOCHROME;
  const Drawing drawing = DistinctDrawing(16, 12);
  ASSERT_EQ(Grey({255, 0, 0}), 76);  // the rule's own example
  const Page page = Print(drawing);
  const LONG pw = SidePixels(kFormWidth), pl = SidePixels(kFormLength);
  ASSERT_EQ(page.data.size(), DataLength(pw, pl));
  for (LONG row = 0; row < pl; ++row) {
    for (LONG column = 0; column < pw; ++column) {
      const BYTE grey = Grey(Surface(drawing, row, column));
      ASSERT_EQ(page.At(row, column), (Rgb{grey, grey, grey})) << row << "," << column;
    }
  }
}

}  // namespace
