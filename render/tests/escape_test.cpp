// The escapes: which ones the driver supports, the copy count it takes, and bytes an
// application passes through to the printer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model/model_cache.h"
#include "model_file_builder.h"
#include "pdev.h"
#include "render_fixture.h"

namespace {

using kelo::testing::ModelFile;
using kelo::testing::RenderPrinterTest;

// Each test gets a model cache from SetUp. TearDown disables the device record first, then frees
// the cache.
class EscapeTest : public RenderPrinterTest {
 protected:
  void SetUp() override {
    RenderPrinterTest::SetUp();
    ModelCacheCreate();
  }
  void TearDown() override {
    if (pdev_ != nullptr) DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev_));
    ModelCacheFree();
    RenderPrinterTest::TearDown();
  }

  // A printer of a model that makes at most `maxCopies` copies, and a record for it.
  void DeviceOpen(uint32_t maxCopies) {
    ModelFile model;
    // The copy limit is written at kMaxCopiesAt in the model file, and the two forms give the
    // model paper to choose from.
    model.Set16(kelo::testing::kMaxCopiesAt, maxCopies);
    model.Forms({{"Label 100x150", 100000, 150000}, {"Label 100x100", 100000, 100000}});
    PrinterInstall(model.Bytes());
    // Every argument but the printer handle is null or zero. The record comes back as a DHPDEV and
    // is stored in so_, where DrvEscape finds it.
    pdev_ = reinterpret_cast<PDEV*>(DrvEnablePDEV(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr, printer_));
    ASSERT_NE(pdev_, nullptr) << GetLastError();
    so_.dhpdev = reinterpret_cast<DHPDEV>(pdev_);
  }

  ULONG Escape(ULONG code, const std::string& in, ULONG outSize = 0, void* out = nullptr) {
    // An empty input goes in as a null pointer with size 0, not as a pointer to an empty buffer.
    return DrvEscape(&so_, code, static_cast<ULONG>(in.size()), in.empty() ? nullptr : const_cast<char*>(in.data()), outSize, out);
  }

  // Four bytes, least significant first: the layout the escapes read a DWORD in.
  static std::string Dword(uint32_t value) {
    const char bytes[4] = {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 24)};
    return std::string(bytes, 4);
  }

  PDEV* pdev_ = nullptr;
  SURFOBJ so_{};
};

TEST_F(EscapeTest, QuerySupportNamesTheHandledEscapes) {
  DeviceOpen(99);
  // The query takes exactly a 4-byte escape code. An input of 3 bytes, 5 bytes or none answers 0,
  // as does an unknown code.
  EXPECT_EQ(Escape(QUERYESCSUPPORT, Dword(QUERYESCSUPPORT)), 1u);
  EXPECT_EQ(Escape(QUERYESCSUPPORT, Dword(PASSTHROUGH)), 1u);
  EXPECT_EQ(Escape(QUERYESCSUPPORT, Dword(SETCOPYCOUNT)), 1u);
  EXPECT_EQ(Escape(QUERYESCSUPPORT, Dword(0x4000)), 0u);
  EXPECT_EQ(Escape(QUERYESCSUPPORT, Dword(QUERYESCSUPPORT).substr(0, 3)), 0u);
  EXPECT_EQ(Escape(QUERYESCSUPPORT, Dword(QUERYESCSUPPORT) + "x"), 0u);
  EXPECT_EQ(Escape(QUERYESCSUPPORT, ""), 0u);
}

TEST_F(EscapeTest, ASingleCopyModelDoesNotOfferTheCopyCount) {
  DeviceOpen(1);
  // With a limit of 1 the copy count is not offered, but pass-through still is.
  EXPECT_EQ(Escape(QUERYESCSUPPORT, Dword(SETCOPYCOUNT)), 0u);
  EXPECT_EQ(Escape(QUERYESCSUPPORT, Dword(PASSTHROUGH)), 1u);
}

TEST_F(EscapeTest, CopyCountIsLimitedToTheModelAndEchoed) {
  DeviceOpen(99);
  BYTE out[4];
  std::memset(out, 0xEE, sizeof out);
  // 500 is over the limit of 99, so 99 is stored in dmCopies and echoed in the 4-byte output.
  EXPECT_EQ(Escape(SETCOPYCOUNT, Dword(500), sizeof out, out), 1u);
  EXPECT_EQ(pdev_->settings.dmPublic.dmCopies, 99);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), Dword(99));

  // Only the low two bytes of the echo fit a 2-byte output; nothing is written past it.
  BYTE shortOut[4];
  std::memset(shortOut, 0xEE, sizeof shortOut);
  EXPECT_EQ(Escape(SETCOPYCOUNT, Dword(0x10102), 2, shortOut), 1u);  // low 16 bits: 258, limited to 99
  // 99 in the low byte and 0 in the next, while bytes 2 and 3 keep 0xEE.
  EXPECT_EQ(shortOut[0], 99);
  EXPECT_EQ(shortOut[1], 0);
  EXPECT_EQ(shortOut[2], 0xEE);
  EXPECT_EQ(shortOut[3], 0xEE);

  // With no output buffer the count is still stored and 1 is returned.
  EXPECT_EQ(Escape(SETCOPYCOUNT, Dword(7)), 1u);
  EXPECT_EQ(pdev_->settings.dmPublic.dmCopies, 7);
}

TEST_F(EscapeTest, CopyCountWithoutACountIsRefused) {
  DeviceOpen(99);
  EXPECT_EQ(Escape(SETCOPYCOUNT, Dword(5)), 1u);
  // Zero copies, no input, a 2-byte input and a value whose low 16 bits are zero all return 0 and
  // keep the earlier count of 5.
  EXPECT_EQ(Escape(SETCOPYCOUNT, Dword(0)), 0u);
  EXPECT_EQ(Escape(SETCOPYCOUNT, ""), 0u);
  EXPECT_EQ(Escape(SETCOPYCOUNT, Dword(9).substr(0, 2)), 0u);
  EXPECT_EQ(Escape(SETCOPYCOUNT, Dword(0x30000)), 0u);  // no copies in the low 16 bits
  EXPECT_EQ(pdev_->settings.dmPublic.dmCopies, 5);
}

TEST_F(EscapeTest, PassThroughWritesItsBytesToTheJob) {
  DeviceOpen(99);
  std::u16string document = u"Raw";
  DOC_INFO_1W doc = {document.data(), nullptr, nullptr};
  // A raw document is started on the printer handle, so the pass-through bytes have a job to go
  // into.
  const DWORD job = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(job, 0u) << GetLastError();
  // The first two bytes are a little-endian count of 5, the 5 bytes after them are written, and
  // that count is returned.
  EXPECT_EQ(Escape(PASSTHROUGH, std::string("\x05\x00"
                                            "ABCDE",
                                            7)),
            5u);
  // Bytes behind the count are not sent.
  EXPECT_EQ(Escape(PASSTHROUGH, std::string("\x02\x00"
                                            "xyZZ",
                                            6)),
            2u);
  ASSERT_TRUE(EndDocPrinter(printer_));
  // The two pass-throughs land back to back: "ABCDE" then "xy".
  EXPECT_EQ(JobData(job), "ABCDExy");
}

TEST_F(EscapeTest, PassThroughRefusesCountsItsInputDoesNotHold) {
  DeviceOpen(99);
  std::u16string document = u"Raw";
  DOC_INFO_1W doc = {document.data(), nullptr, nullptr};
  const DWORD job = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(job, 0u);
  const struct {
    std::string input;
    DWORD error;
    // clang-format off
  } refused[] = {
      {std::string("\x05\x00" "ABCD", 6), ERROR_INVALID_DATA},  // 5 announced, 4 behind
      {std::string("\x00\x00" "AB", 4), ERROR_INVALID_DATA},    // nothing announced
      {std::string("\x01\x00", 2), ERROR_INVALID_PARAMETER},    // no room for any byte
      {"", ERROR_INVALID_PARAMETER},
  };
  // clang-format on
  for (const auto& r : refused) {
    SetLastError(0);
    // Each refused input returns 0, sets the listed error and writes nothing to the job.
    EXPECT_EQ(Escape(PASSTHROUGH, r.input), 0u);
    EXPECT_EQ(GetLastError(), r.error);
  }
  ASSERT_TRUE(EndDocPrinter(printer_));
  EXPECT_EQ(JobData(job), "");
}

TEST_F(EscapeTest, OtherEscapesAreNotHandled) {
  DeviceOpen(99);
  SetLastError(0);
  // Any code outside the three supported escapes returns 0 with ERROR_INVALID_FUNCTION.
  EXPECT_EQ(Escape(0x4000, "abc"), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
}

}  // namespace
