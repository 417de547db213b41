// What the engine tests share: bitmaps made and locked through the engine's own calls, their
// pixels read the way the driver interface lays them out, and a machine with the test driver
// installed for one printer.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../spool/spool_fixture.h"
#include "win32.h"

namespace kelo::testing {

// A colour as the engine's 24- and 32-bit surfaces hold it: blue in the low byte.
constexpr ULONG Bgr(BYTE r, BYTE g, BYTE b) { return static_cast<ULONG>(b) | (static_cast<ULONG>(g) << 8) | (static_cast<ULONG>(r) << 16); }

// A bitmap surface made with EngCreateBitmap and locked for the test's use.
class TestBitmap {
 public:
  TestBitmap(LONG width, LONG height, ULONG format = BMF_24BPP, FLONG flags = 0) {
    handle_ = EngCreateBitmap({width, height}, 0, format, flags, nullptr);
    if (handle_) so_ = EngLockSurface(reinterpret_cast<HSURF>(handle_));
  }
  ~TestBitmap() {
    if (so_) EngUnlockSurface(so_);
    if (handle_) EngDeleteSurface(reinterpret_cast<HSURF>(handle_));
  }
  TestBitmap(const TestBitmap&) = delete;
  TestBitmap& operator=(const TestBitmap&) = delete;

  SURFOBJ* so() const { return so_; }
  int BytesPerPixel() const { return so_->iBitmapFormat == BMF_32BPP ? 4 : 3; }
  BYTE* At(LONG x, LONG y) const { return static_cast<BYTE*>(so_->pvScan0) + y * so_->lDelta + x * BytesPerPixel(); }
  ULONG Get(LONG x, LONG y) const {
    ULONG value = 0;
    std::memcpy(&value, At(x, y), static_cast<size_t>(BytesPerPixel()));
    return value;
  }
  void Set(LONG x, LONG y, ULONG value) const { std::memcpy(At(x, y), &value, static_cast<size_t>(BytesPerPixel())); }
  // Every pixel a different colour, so that a test sees where each one went.
  void FillDistinct(ULONG seed = 0) const {
    for (LONG y = 0; y < so_->sizlBitmap.cy; ++y) {
      for (LONG x = 0; x < so_->sizlBitmap.cx; ++x) Set(x, y, Distinct(x, y, seed));
    }
  }
  static ULONG Distinct(LONG x, LONG y, ULONG seed = 0) {
    return (static_cast<ULONG>(x) * 0x010203u + static_cast<ULONG>(y) * 0x0A0B11u + seed * 0x3100u + 0x203040u) & 0xFFFFFF;
  }
  void Fill(ULONG value) const {
    for (LONG y = 0; y < so_->sizlBitmap.cy; ++y) {
      for (LONG x = 0; x < so_->sizlBitmap.cx; ++x) Set(x, y, value);
    }
  }

 private:
  HBITMAP handle_ = nullptr;
  SURFOBJ* so_ = nullptr;
};

// One page the test driver wrote: its size and its pixels as colours, top row first.
struct DriverPage {
  LONG width = 0;
  LONG height = 0;
  std::vector<ULONG> pixels;
  ULONG Get(LONG x, LONG y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

// The pages of a spooled job's data, as the test driver writes them; stops at anything else.
inline std::vector<DriverPage> DriverPagesParse(const std::string& data) {
  std::vector<DriverPage> pages;
  size_t at = 0;
  while (at < data.size()) {
    const size_t lineEnd = data.find('\n', at);
    if (lineEnd == std::string::npos) break;
    std::istringstream line(data.substr(at, lineEnd - at));
    std::string word;
    DriverPage page;
    if (!(line >> word >> page.width >> page.height) || word != "PAGE") break;
    at = lineEnd + 1;
    const size_t bytes = static_cast<size_t>(page.width * page.height * 3);
    if (data.size() - at < bytes) break;
    for (size_t i = 0; i < bytes; i += 3) {
      const auto* pixel = reinterpret_cast<const BYTE*>(data.data() + at + i);
      page.pixels.push_back(static_cast<ULONG>(pixel[0]) | (static_cast<ULONG>(pixel[1]) << 8) | (static_cast<ULONG>(pixel[2]) << 16));
    }
    at += bytes;
    pages.push_back(std::move(page));
  }
  return pages;
}

// A machine with the test driver, whose render library is the engine tests' driver, and the
// printer "Label Printer" of it.
class EngineDcTest : public SpoolPrinterTest {
 protected:
  static constexpr LONG kPageWidth = 37;
  static constexpr LONG kPageHeight = 23;

  void SetUp() override {
    SpoolPrinterTest::SetUp();
    std::filesystem::copy_file(KELO_ENGINE_TEST_DRIVER, HostPath("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\testdrv.so"),
                               std::filesystem::copy_options::overwrite_existing);
  }

  static HDC Open(const DEVMODEW* settings = nullptr) { return CreateDCW(u"WINSPOOL", u"Label Printer", nullptr, settings); }

  // The lines the test driver logged so far.
  std::vector<std::string> DriverCalls() const {
    std::istringstream text(ReadHostFile(HostPath("C:\\testdrv\\calls.txt")));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }
  void DriverCallsClear() const { std::filesystem::remove(HostPath("C:\\testdrv\\calls.txt")); }
  void DriverHooks(FLONG hooks) const {
    std::filesystem::create_directories(HostPath("C:\\testdrv"));
    std::ofstream(HostPath("C:\\testdrv\\hooks")) << hooks;
  }

  std::string JobData(DWORD job) const {
    char name[32];
    std::snprintf(name, sizeof name, "%05u.SPL", static_cast<unsigned>(job));
    return ReadHostFile(HostPath(std::string("C:\\Windows\\System32\\spool\\PRINTERS\\") + name));
  }
};

}  // namespace kelo::testing
