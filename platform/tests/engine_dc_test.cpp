// Device contexts on a printer through its driver: opening and closing the driver's device,
// device capabilities, settings, documents and pages in the driver's and the spooler's
// order, aborts from the program and from the spooler, escapes, and the refusals.
#include "engine/engine_fixture.h"

namespace {

using kelo::testing::DriverPage;
using kelo::testing::DriverPagesParse;
using kelo::testing::EngineDcTest;
using Calls = std::vector<std::string>;

// Builds a DOCINFOW with only its size and document name set; the zero-initialization leaves every
// other field null.
DOCINFOW Document(LPCWSTR name) {
  DOCINFOW info{};
  info.cbSize = sizeof info;
  info.lpszDocName = name;
  return info;
}

TEST_F(EngineDcTest, OpeningEnablesTheDriverThenItsDeviceAndClosingUndoesItInReverse) {
  HDC hdc = Open();
  ASSERT_NE(hdc, nullptr) << GetLastError();
  // Opening runs four driver steps in this order: the driver is enabled, then its device for the
  // printer, then the device is completed, and only then is its surface enabled. The last word of
  // the enablepdev line names the settings the device received, as the test on settings below
  // shows.
  EXPECT_EQ(DriverCalls(), (Calls{"enabledriver 30100", "enablepdev Label Printer none", "completepdev", "enablesurface"}));
  // Clearing the log here limits the next comparison to the calls made by DeleteDC alone.
  DriverCallsClear();
  ASSERT_TRUE(DeleteDC(hdc));
  // Closing undoes the three enabled layers in reverse: surface, then device, then driver.
  EXPECT_EQ(DriverCalls(), (Calls{"disablesurface", "disablepdev", "disabledriver"}));
  // The last error is zeroed first so that the check below sees what the second DeleteDC set. A
  // deleted context's handle is no longer known and is refused with ERROR_INVALID_HANDLE.
  SetLastError(0);
  EXPECT_FALSE(DeleteDC(hdc));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(EngineDcTest, ContextsOpenAtOnceShareOneEnabledDriver) {
  HDC first = Open();
  HDC second = Open();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // With two contexts open, deleting the first leaves the driver enabled. By then the log holds
  // one enable of the driver, one device per context, and no disable of the driver.
  ASSERT_TRUE(DeleteDC(first));
  const Calls calls = DriverCalls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "enabledriver 30100"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "enablepdev Label Printer none"), 2);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "disabledriver"), 0);
  ASSERT_TRUE(DeleteDC(second));
  // Only deleting the last context disables the driver.
  EXPECT_EQ(DriverCalls().back(), "disabledriver");
}

TEST_F(EngineDcTest, DeviceCapabilitiesAreWhatTheDriverReported) {
  HDC hdc = Open();
  // Each pair below is a GetDeviceCaps index and its expected value. The numbers fit the paper
  // being the drawable area with the offset on both sides: 47 = 5 + 37 + 5 and 37 = 7 + 23 + 7.
  // ASPECTXY is the diagonal of two 96 steps: sqrt(96² + 96²) = 135.76, cut to 135. The final
  // index, 1000, is none of the named ones and reads as 0.
  ASSERT_NE(hdc, nullptr);
  // The test driver's device: 37 x 23 pixels at 96 dpi, 5 and 7 pixels from the paper's corner.
  // clang-format off
  const std::pair<int, int> expected[] = {{HORZRES, 37},        {VERTRES, 23},        {LOGPIXELSX, 96},     {LOGPIXELSY, 96},
                                          {PHYSICALWIDTH, 47},  {PHYSICALHEIGHT, 37}, {PHYSICALOFFSETX, 5}, {PHYSICALOFFSETY, 7},
                                          {TECHNOLOGY, DT_RASPRINTER}, {BITSPIXEL, 24}, {PLANES, 1},          {DRIVERVERSION, 0x500},
                                          {NUMCOLORS, 4},       {ASPECTX, 96},        {ASPECTXY, 135},      {1000, 0}};
  // clang-format on
  for (auto [index, value] : expected) EXPECT_EQ(GetDeviceCaps(hdc, index), value) << "index " << index;
  // GetDeviceCaps returns 0 after deletion and for a null context. Only the error left by the null
  // call is checked, and it is ERROR_INVALID_HANDLE.
  ASSERT_TRUE(DeleteDC(hdc));
  SetLastError(0);
  EXPECT_EQ(GetDeviceCaps(hdc, HORZRES), 0);
  EXPECT_EQ(GetDeviceCaps(nullptr, HORZRES), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(EngineDcTest, TheDeviceGetsTheProgramsSettingsElseThePrintersOwn) {
  // The program's settings are zeroed first, so the name copied below stays terminated; the copy
  // takes at most CCHDEVICENAME - 1 characters.
  DEVMODEW program{};
  program.dmSize = sizeof program;
  program.dmSpecVersion = DM_SPECVERSION;
  std::u16string(u"Program settings").copy(program.dmDeviceName, CCHDEVICENAME - 1);
  // Because these settings are passed in, the device must receive them rather than the printer's
  // own.
  HDC hdc = Open(&program);
  ASSERT_NE(hdc, nullptr);
  ASSERT_TRUE(DeleteDC(hdc));

  // This starts from the program's settings. The name is cleared whole before the shorter "Printer
  // default" goes in; otherwise the last character of "Program settings" would be left behind it.
  DEVMODEW own = program;
  std::fill(std::begin(own.dmDeviceName), std::end(own.dmDeviceName), u'\0');
  std::u16string(u"Printer default").copy(own.dmDeviceName, CCHDEVICENAME - 1);
  // A second printer is added at level 2 with the same test driver, the port USB002 and these
  // settings as its own. Its name fields take writable pointers, which data() of these non-const
  // strings gives.
  std::u16string name = u"Second Printer", port = u"USB002", driver = kelo::testing::kTestDriver;
  PRINTER_INFO_2W info{};
  info.pPrinterName = name.data();
  info.pPortName = port.data();
  info.pDriverName = driver.data();
  info.pDevMode = &own;
  HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(added, nullptr) << GetLastError();
  ClosePrinter(added);
  // No settings are passed here, so the device gets the ones stored with the printer.
  hdc = CreateDCW(nullptr, u"Second Printer", nullptr, nullptr);
  ASSERT_NE(hdc, nullptr) << GetLastError();
  ASSERT_TRUE(DeleteDC(hdc));

  // Each enablepdev log line names the printer and then the device name of the settings that
  // device got.
  const Calls calls = DriverCalls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "enablepdev Label Printer Program settings"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "enablepdev Second Printer Printer default"), calls.end());
}

TEST_F(EngineDcTest, ADocumentOfTwoPagesGoesThroughTheDriverIntoTheJob) {
  HDC hdc = Open();
  ASSERT_NE(hdc, nullptr);
  // Cleared so that the comparison at the end covers only the document's calls.
  DriverCallsClear();
  const DOCINFOW doc = Document(u"Labels");
  // StartDocW returns the spooler's job number, positive on success; the same number appears in
  // the driver's startdoc line.
  const int job = StartDocW(hdc, &doc);
  ASSERT_GT(job, 0) << GetLastError();
  const COLORREF colors[2] = {RGB(0xC0, 0x10, 0x20), RGB(0x05, 0x60, 0xF0)};
  const RECTL rects[2] = {{3, 2, 10, 6}, {20, 10, 37, 23}};
  for (int page = 0; page < 2; ++page) {
    ASSERT_GT(StartPage(hdc), 0);
    // Each page paints one rectangle with the stock DC brush, whose colour is set per page.
    SelectObject(hdc, GetStockObject(DC_BRUSH));
    SetDCBrushColor(hdc, colors[page]);
    const RECTL& r = rects[page];
    // PatBlt takes a width and a height, so the half-open rectangle {3, 2, 10, 6} becomes 7 x 4
    // pixels starting at (3, 2).
    ASSERT_TRUE(PatBlt(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, PATCOPY));
    ASSERT_GT(EndPage(hdc), 0);
  }
  ASSERT_GT(EndDoc(hdc), 0);
  // The driver sees the document name and job number at startdoc. Each page then gets a start, the
  // blit and a send, and one enddoc follows. abort=0 on each call shows nothing asked them to
  // stop.
  const std::string jobText = std::to_string(job);
  EXPECT_EQ(DriverCalls(), (Calls{"startdoc Labels " + jobText, "startpage abort=0", "bitblt F0F0", "sendpage abort=0", "startpage abort=0",
                                  "bitblt F0F0", "sendpage abort=0", "enddoc 0 abort=0"}));

  // JobData reads what the driver wrote into the spooled job, and DriverPagesParse splits it into
  // pages; two are expected, one per page sent.
  const auto pages = DriverPagesParse(JobData(static_cast<DWORD>(job)));
  ASSERT_EQ(pages.size(), 2u);
  for (int page = 0; page < 2; ++page) {
    ASSERT_EQ(pages[page].width, kPageWidth);
    ASSERT_EQ(pages[page].height, kPageHeight);
    // The expected pixel value is the page's colour rebuilt by Bgr from its red, green and blue
    // parts.
    const ULONG ink = kelo::testing::Bgr(GetRValue(colors[page]), GetGValue(colors[page]), GetBValue(colors[page]));
    // Each page starts white: the second shows nothing of the first.
    for (LONG y = 0; y < kPageHeight; ++y) {
      for (LONG x = 0; x < kPageWidth; ++x) {
        const RECTL& r = rects[page];
        // Right and bottom edges are outside, so on page 0 columns 3 to 9 of rows 2 to 5 are
        // inked.
        const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        ASSERT_EQ(pages[page].Get(x, y), inside ? ink : 0xFFFFFFu) << "page " << page << " pixel " << x << "," << y;
      }
    }
  }
  // The spooler's job record counts the pages the driver sent.
  const auto record = JobGet(printer_, static_cast<DWORD>(job));
  ASSERT_TRUE(record);
  EXPECT_EQ(JobInfo(*record).TotalPages, 2u);
  ASSERT_TRUE(DeleteDC(hdc));
}

TEST_F(EngineDcTest, AbortDocMakesEngCheckAbortTrueAndDropsTheJob) {
  HDC hdc = Open();
  ASSERT_NE(hdc, nullptr);
  DriverCallsClear();
  const DOCINFOW doc = Document(u"Given up");
  const int job = StartDocW(hdc, &doc);
  ASSERT_GT(job, 0);
  ASSERT_GT(StartPage(hdc), 0);
  // AbortDoc with a page open ends the document through the driver with enddoc 1 abort=1, not the
  // enddoc 0 abort=0 of a normal end. Afterwards the spooler no longer holds the job.
  ASSERT_GT(AbortDoc(hdc), 0);
  EXPECT_EQ(DriverCalls().back(), "enddoc 1 abort=1");
  EXPECT_FALSE(JobGet(printer_, static_cast<DWORD>(job)));
  // After the abort no document is open, so EndPage is refused with ERROR_INVALID_PRINTER_STATE.
  SetLastError(0);
  EXPECT_EQ(EndPage(hdc), SP_ERROR);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_STATE));
  // A new document starts afresh.
  const int next = StartDocW(hdc, &doc);
  ASSERT_GT(next, 0);
  ASSERT_GT(StartPage(hdc), 0);
  // startpage abort=0 shows that the abort state did not carry into the new document.
  EXPECT_EQ(DriverCalls().back(), "startpage abort=0");
  ASSERT_GT(EndDoc(hdc), 0);
  ASSERT_TRUE(DeleteDC(hdc));
}

TEST_F(EngineDcTest, AJobCancelledInTheSpoolerIsAbortedForTheDriver) {
  HDC hdc = Open();
  ASSERT_NE(hdc, nullptr);
  const DOCINFOW doc = Document(u"Cancelled");
  const int job = StartDocW(hdc, &doc);
  ASSERT_GT(job, 0);
  ASSERT_GT(StartPage(hdc), 0);
  // The job is deleted through the spooler while a page is open. The next EndPage then fails, and
  // the driver's sendpage is told abort=1.
  ASSERT_TRUE(SetJobW(printer_, static_cast<DWORD>(job), 0, nullptr, JOB_CONTROL_DELETE)) << GetLastError();
  EXPECT_EQ(EndPage(hdc), SP_ERROR);
  EXPECT_EQ(DriverCalls().back(), "sendpage abort=1");
  // Nothing of the page reaches the job data.
  EXPECT_TRUE(DriverPagesParse(JobData(static_cast<DWORD>(job))).empty());
  ASSERT_TRUE(DeleteDC(hdc));
}

TEST_F(EngineDcTest, DeletingAContextWithAnOpenDocumentAbortsIt) {
  HDC hdc = Open();
  ASSERT_NE(hdc, nullptr);
  const DOCINFOW doc = Document(u"Left open");
  const int job = StartDocW(hdc, &doc);
  ASSERT_GT(job, 0);
  ASSERT_GT(StartPage(hdc), 0);
  // Clearing after StartPage isolates the calls made by DeleteDC. The open document is first ended
  // as aborted, then surface, device and driver are undone as in a plain close, and the job is
  // gone.
  DriverCallsClear();
  ASSERT_TRUE(DeleteDC(hdc));
  EXPECT_EQ(DriverCalls(), (Calls{"enddoc 1 abort=1", "disablesurface", "disablepdev", "disabledriver"}));
  EXPECT_FALSE(JobGet(printer_, static_cast<DWORD>(job)));
}

TEST_F(EngineDcTest, DocumentAndPageCallsOutOfOrderAreRefused) {
  HDC hdc = Open();
  ASSERT_NE(hdc, nullptr);
  const DOCINFOW doc = Document(u"Order");
  // Before any document exists, each of the four page and document calls is refused with SP_ERROR
  // and ERROR_INVALID_PRINTER_STATE.
  for (auto call : {StartPage, EndPage, EndDoc, AbortDoc}) {
    SetLastError(0);
    EXPECT_EQ(call(hdc), SP_ERROR);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_STATE));
  }
  ASSERT_GT(StartDocW(hdc, &doc), 0);
  SetLastError(0);
  // A second StartDocW while one document is open is refused.
  EXPECT_EQ(StartDocW(hdc, &doc), SP_ERROR);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_STATE));
  SetLastError(0);
  // A null DOCINFOW gives ERROR_INVALID_PARAMETER even though a document is open, so the parameter
  // is checked before the state.
  EXPECT_EQ(StartDocW(hdc, nullptr), SP_ERROR);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  ASSERT_GT(StartPage(hdc), 0);
  // A second StartPage while a page is open is refused.
  EXPECT_EQ(StartPage(hdc), SP_ERROR);
  // EndDoc ends the open page first.
  DriverCallsClear();
  ASSERT_GT(EndDoc(hdc), 0);
  EXPECT_EQ(DriverCalls(), (Calls{"sendpage abort=0", "enddoc 0 abort=0"}));
  ASSERT_TRUE(DeleteDC(hdc));
  SetLastError(0);
  // After DeleteDC the handle is unknown, so the refusal is ERROR_INVALID_HANDLE rather than a
  // state error.
  EXPECT_EQ(StartDocW(hdc, &doc), SP_ERROR);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(EngineDcTest, EscapesReachTheDriverWithTheirBuffers) {
  HDC hdc = Open();
  ASSERT_NE(hdc, nullptr);
  char out[8] = {};
  // For escape 0x4000 the test driver writes the input reversed into the output buffer, and
  // ExtEscape returns 4 for three input bytes.
  EXPECT_EQ(ExtEscape(hdc, 0x4000, 3, "abc", sizeof out, out), 4);
  EXPECT_STREQ(out, "cba");
  // QUERYESCSUPPORT with no buffers returns 0.
  EXPECT_EQ(ExtEscape(hdc, QUERYESCSUPPORT, 0, nullptr, 0, nullptr), 0);
  char legacy[8] = {};
  // Escape reaches the same driver escape and returns 3 for the two bytes "xy".
  EXPECT_EQ(Escape(hdc, 0x4000, 2, "xy", legacy), 3);
  EXPECT_STREQ(legacy, "");  // the older call cannot say how large the output is
  // Three size pairs are refused: a negative input size, a negative output size, and an input size
  // of 4 with no input buffer. Each gives -1 and ERROR_INVALID_PARAMETER.
  for (auto [in, outSize] : {std::pair{-1, 0}, std::pair{0, -1}, std::pair{4, 0}}) {
    SetLastError(0);
    EXPECT_EQ(ExtEscape(hdc, 0x4000, in, nullptr, outSize, nullptr), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  const Calls calls = DriverCalls();
  // 16384 is 0x4000 in decimal. Only the two accepted calls appear, so the refused ones never
  // reach the driver.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "escape 16384"), 2);
  ASSERT_TRUE(DeleteDC(hdc));
}

TEST_F(EngineDcTest, OpeningRefusesWhatIsNoUsablePrinter) {
  SetLastError(0);
  // DISPLAY is not taken as a printer driver name and is refused as a parameter, as is a null
  // device name.
  EXPECT_EQ(CreateDCW(u"DISPLAY", u"Label Printer", nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  EXPECT_EQ(CreateDCW(u"WINSPOOL", nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  // The lower-case winspool is accepted; the refusal comes from the unknown printer name.
  EXPECT_EQ(CreateDCW(u"winspool", u"No Such Printer", nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));

  // A render library that is no graphics driver: the configuration library of the test driver.
  const std::string library = HostPath("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\testdrv.so");
  // With the configuration library at the render library's path, Open fails with
  // ERROR_NOT_SUPPORTED. With no file there at all, it fails with ERROR_MOD_NOT_FOUND.
  std::filesystem::copy_file(KELO_SPOOL_TEST_CONFIG, library, std::filesystem::copy_options::overwrite_existing);
  SetLastError(0);
  EXPECT_EQ(Open(), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  std::filesystem::remove(library);
  SetLastError(0);
  EXPECT_EQ(Open(), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  // Neither failure logs any driver call.
  EXPECT_TRUE(DriverCalls().empty());
}

TEST_F(EngineDcTest, ASurfaceNotAssociatedWithTheDeviceIsRefusedAndTheDeviceUndone) {
  DriverHooks(0x80000000);  // a hook the engine does not know makes the association fail
  SetLastError(0);
  EXPECT_EQ(Open(), nullptr);
  // Only that some error was set is checked.
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  // The failure comes after enablesurface. The device and driver are then undone, and the log
  // holds no disablesurface.
  EXPECT_EQ(DriverCalls(), (Calls{"enabledriver 30100", "enablepdev Label Printer none", "completepdev", "enablesurface", "disablepdev",
                                  "disabledriver"}));
}

}  // namespace
