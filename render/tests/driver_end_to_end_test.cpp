// The driver as a program meets it: installed for a printer of the spooler with the shipped
// data file, opened with CreateDCW, drawn into by the engine and run through documents.
#include <gtest/gtest.h>

#include <string>

#include "job/page_record.h"
#include "render_fixture.h"

namespace {

// Every test installs a printer that uses the shipped data file and the built library. That
// printer is then driven only through the GDI calls a program would make.
class DriverEndToEnd : public kelo::testing::RenderPrinterTest {
 protected:
  void SetUp() override {
    RenderPrinterTest::SetUp();
    PrinterInstall(ShippedDataFile(), KELOPRN_LIBRARY);
  }

  // With a null DEVMODE the printer opens on its default label.
  static HDC Open(const DEVMODEW* settings = nullptr) { return CreateDCW(u"WINSPOOL", kPrinterName, nullptr, settings); }

  // Returns the spooler's job id, which JobData later reads back. Zero or less means the document
  // did not start.
  static int DocumentStart(HDC hdc, LPCWSTR name) {
    DOCINFOW info{};
    info.cbSize = sizeof info;
    info.lpszDocName = name;
    return StartDocW(hdc, &info);
  }
};

TEST_F(DriverEndToEnd, AMultiPageDocumentRunsThroughTheDriver) {
  HDC hdc = Open();
  ASSERT_NE(hdc, nullptr) << GetLastError();
  // The default label, 100 mm square at 300 dpi: (300 × 1000 + 127) / 254 = 1181 pixels of
  // paper, a surface of 1184.
  const std::pair<int, int> expected[] = {{HORZRES, 1184},       {VERTRES, 1184},       {LOGPIXELSX, 300},
                                          {LOGPIXELSY, 300},     {PHYSICALWIDTH, 1181}, {PHYSICALHEIGHT, 1181},
                                          {PHYSICALOFFSETX, 0},  {PHYSICALOFFSETY, 0},  {TECHNOLOGY, DT_RASPRINTER},
                                          {BITSPIXEL, 24},       {PLANES, 1},           {ASPECTXY, 425},
                                          {DRIVERVERSION, 0x500}};
  // Each failed capability is reported with its index.
  for (auto [index, value] : expected) EXPECT_EQ(GetDeviceCaps(hdc, index), value) << "index " << index;

  const int job = DocumentStart(hdc, u"Labels");
  ASSERT_GT(job, 0) << GetLastError();
  // A PASSTHROUGH buffer starts with a 2-byte little-endian count, 3 here, followed by the 3 bytes
  // "RAW". The escape returns the number of bytes it sent.
  const std::string raw(
      "\x03\x00"
      "RAW",
      5);
  EXPECT_EQ(ExtEscape(hdc, PASSTHROUGH, static_cast<int>(raw.size()), raw.data(), 0, nullptr), 3);
  // Three pages, each with its own brush colour and a start row one lower.
  for (int page = 0; page < 3; ++page) {
    ASSERT_GT(StartPage(hdc), 0) << "page " << page;
    SelectObject(hdc, GetStockObject(DC_BRUSH));
    SetDCBrushColor(hdc, RGB(0x20 * page, 0x80, 0xF0));
    EXPECT_TRUE(PatBlt(hdc, 10, 10 + page, 500, 300, PATCOPY));
    EXPECT_TRUE(Rectangle(hdc, 600, 600, 1100, 1150));
    EXPECT_TRUE(MoveToEx(hdc, 0, 0, nullptr));
    EXPECT_TRUE(LineTo(hdc, 1183, 1183));
    EXPECT_TRUE(TextOutW(hdc, 50, 900, u"Label", 5));
    ASSERT_GT(EndPage(hdc), 0) << "page " << page;
  }
  ASSERT_GT(EndDoc(hdc), 0);
  ASSERT_TRUE(DeleteDC(hdc));
  // The bytes passed through, then one page record a page: a 1184 x 1184 picture of
  // 1184 x 1184 x 3 = 4205568 bytes (a multiple of 128, so no padding).
  const std::string data = JobData(static_cast<DWORD>(job));
  // Each record is a 128-byte header followed by the picture bytes.
  constexpr size_t kRecord = 128 + 4205568;
  // The pass-through bytes come before any page, and nothing else is written around the records.
  ASSERT_EQ(data.size(), 3 + 3 * kRecord);
  EXPECT_EQ(data.substr(0, 3), "RAW");
  for (size_t page = 0; page < 3; ++page) {
    PageHeader header;
    // Each header is decoded where its record starts, at 3 + page × kRecord.
    PageHeaderDecode(reinterpret_cast<const BYTE*>(data.data() + 3 + page * kRecord), &header);
    EXPECT_TRUE(PageHeaderHasMagic(&header)) << "page " << page;
    EXPECT_EQ(header.Width, 1184);
    EXPECT_EQ(header.Height, 1184);
    EXPECT_EQ(header.DataLength, 4205568u);
  }
}

TEST_F(DriverEndToEnd, LandscapeSettingsMakeTheSurfaceWiderThanHigh) {
  // A minimal DEVMODE: size and version filled in, with dmFields marking the two members that are
  // set.
  DEVMODEW settings{};
  settings.dmSize = sizeof settings;
  settings.dmSpecVersion = DM_SPECVERSION;
  settings.dmFields = DM_ORIENTATION | DM_PAPERSIZE;
  settings.dmOrientation = DMORIENT_LANDSCAPE;
  settings.dmPaperSize = 0x4000;  // "Roll Paper 100(mm)x150(mm)"
  HDC hdc = Open(&settings);
  ASSERT_NE(hdc, nullptr) << GetLastError();
  // 150 mm: (300 × 1500 + 127) / 254 = 1772, already a multiple of 4.
  EXPECT_EQ(GetDeviceCaps(hdc, HORZRES), 1772);
  // The 100 mm side is now the height: still 1184 rows of surface over 1181 of paper.
  EXPECT_EQ(GetDeviceCaps(hdc, VERTRES), 1184);
  EXPECT_EQ(GetDeviceCaps(hdc, PHYSICALWIDTH), 1772);
  EXPECT_EQ(GetDeviceCaps(hdc, PHYSICALHEIGHT), 1181);
  ASSERT_TRUE(DeleteDC(hdc));
}

TEST_F(DriverEndToEnd, AJobCancelledInTheSpoolerFailsEveryFurtherCall) {
  HDC hdc = Open();
  ASSERT_NE(hdc, nullptr);
  const int job = DocumentStart(hdc, u"Cancelled");
  ASSERT_GT(job, 0);
  ASSERT_GT(StartPage(hdc), 0);
  const DWORD query = PASSTHROUGH;
  EXPECT_EQ(ExtEscape(hdc, QUERYESCSUPPORT, sizeof query, reinterpret_cast<LPCSTR>(&query), 0, nullptr), 1);
  // The job is deleted through the spooler while a page is open.
  ASSERT_TRUE(SetJobW(printer_, static_cast<DWORD>(job), 0, nullptr, JOB_CONTROL_DELETE)) << GetLastError();
  // After the delete even the support query answers 0, as do the pass-through and EndPage below,
  // and the job holds no data.
  EXPECT_EQ(ExtEscape(hdc, QUERYESCSUPPORT, sizeof query, reinterpret_cast<LPCSTR>(&query), 0, nullptr), 0);
  const std::string raw(
      "\x02\x00"
      "OK",
      4);
  EXPECT_EQ(ExtEscape(hdc, PASSTHROUGH, static_cast<int>(raw.size()), raw.data(), 0, nullptr), 0);
  EXPECT_LE(EndPage(hdc), 0);
  EXPECT_EQ(JobData(static_cast<DWORD>(job)), "");
  ASSERT_TRUE(DeleteDC(hdc));
}

}  // namespace
