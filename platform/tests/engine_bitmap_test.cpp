// Bitmap surfaces of the engine: their layout in memory, who owns the rows, locking and
// deleting, erasing, and the refusals of bad sizes, formats and handles.
#include "engine/engine_fixture.h"

namespace {

using kelo::testing::Bgr;
using kelo::testing::TestBitmap;

// rowBytes is derived as follows: 37*3 = 111 becomes 112, 1*3 = 3 becomes 4, and 4*3 = 12 and
// every 32-bit row need no padding.
struct LayoutCase {
  ULONG format;
  LONG width;
  LONG height;
  FLONG flags;
  LONG rowBytes;  // each row padded to whole 32-bit words
};

class BitmapLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// This checks size, format, type, cjBits = rowBytes*height, the sign of lDelta, where pvScan0
// starts, and the zero fill.
TEST_P(BitmapLayoutTest, RowsArePaddedToWordsAndBottomUpUnlessAskedOtherwise) {
  const LayoutCase& c = GetParam();
  TestBitmap bitmap(c.width, c.height, c.format, c.flags);
  SURFOBJ* so = bitmap.so();
  ASSERT_NE(so, nullptr) << GetLastError();
  EXPECT_EQ(so->sizlBitmap.cx, c.width);
  EXPECT_EQ(so->sizlBitmap.cy, c.height);
  EXPECT_EQ(so->iBitmapFormat, c.format);
  EXPECT_EQ(so->iType, STYPE_BITMAP);
  EXPECT_EQ(so->cjBits, static_cast<ULONG>(c.rowBytes * c.height));
  auto* bits = static_cast<BYTE*>(so->pvBits);
  if (c.flags & BMF_TOPDOWN) {
    EXPECT_EQ(so->lDelta, c.rowBytes);
    EXPECT_EQ(so->pvScan0, so->pvBits);
  } else {
    // The top row is the last in memory.
    EXPECT_EQ(so->lDelta, -c.rowBytes);
    // For 37x5, pvScan0 lies 112*4 = 448 bytes past pvBits.
    EXPECT_EQ(static_cast<BYTE*>(so->pvScan0), bits + c.rowBytes * (c.height - 1));
  }
  // Storage the engine allocates starts zeroed.
  EXPECT_EQ(std::count(bits, bits + so->cjBits, 0), static_cast<long>(so->cjBits));
}

// The cases cover rows padded by one byte, rows needing no padding, both orientations and both
// formats.
INSTANTIATE_TEST_SUITE_P(Layouts, BitmapLayoutTest,
                         ::testing::Values(LayoutCase{BMF_24BPP, 37, 5, 0, 112}, LayoutCase{BMF_24BPP, 4, 3, 0, 12},
                                           LayoutCase{BMF_24BPP, 1, 2, 0, 4}, LayoutCase{BMF_24BPP, 37, 5, BMF_TOPDOWN, 112},
                                           LayoutCase{BMF_32BPP, 5, 4, 0, 20}, LayoutCase{BMF_32BPP, 3, 1, BMF_TOPDOWN, 12}));

TEST(Bitmap, RowsOfTheCallersStorageAreUsedInPlace) {
  constexpr LONG kStride = 120;  // wider than the 111 bytes a row needs
  std::vector<BYTE> rows(kStride * 4, 0);
  HBITMAP handle = EngCreateBitmap({37, 4}, kStride, BMF_24BPP, 0, rows.data());
  ASSERT_NE(handle, nullptr) << GetLastError();
  SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(handle));
  ASSERT_NE(so, nullptr);
  EXPECT_EQ(so->pvBits, rows.data());
  // The stride is passed as a positive number, yet without BMF_TOPDOWN the bitmap is bottom-up, so
  // lDelta becomes -120.
  EXPECT_EQ(so->lDelta, -kStride);
  // Right and bottom are exclusive, so this rectangle covers only pixel (36,0).
  RECTL topRight = {36, 0, 37, 1};
  ASSERT_TRUE(EngEraseSurface(so, &topRight, Bgr(0x11, 0x22, 0x33)));
  // The top row of a bottom-up picture is the last row of the storage.
  const BYTE* pixel = rows.data() + 3 * kStride + 36 * 3;
  EXPECT_EQ(pixel[0], 0x33);
  EXPECT_EQ(pixel[1], 0x22);
  EXPECT_EQ(pixel[2], 0x11);
  // Only the three bytes of that pixel change; padding and every other row stay zero.
  EXPECT_EQ(std::count(rows.begin(), rows.end(), 0), static_cast<long>(rows.size() - 3));
  EngUnlockSurface(so);
  EXPECT_TRUE(EngDeleteSurface(reinterpret_cast<HSURF>(handle)));
}

// callerRows decides whether the 64-byte buffer is passed as the bitmap's storage.
struct RefusalCase {
  const char* name;
  SIZEL size;
  ULONG format;
  LONG stride;
  bool callerRows;
  DWORD error;
};

class BitmapRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(BitmapRefusalTest, BadSizesAndFormatsMakeNoBitmap) {
  const RefusalCase& c = GetParam();
  std::vector<BYTE> rows(64);
  SetLastError(0);
  EXPECT_EQ(EngCreateBitmap(c.size, c.stride, c.format, 0, c.callerRows ? rows.data() : nullptr), nullptr);
  EXPECT_EQ(GetLastError(), c.error);
}

// A 5-pixel 24-bit row needs 15 bytes, so stride 14 is refused. 100000 rows of 300000 bytes make
// 3e10 bytes, which is beyond 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Refusals, BitmapRefusalTest,
    ::testing::Values(RefusalCase{"ZeroWidth", {0, 5}, BMF_24BPP, 0, false, ERROR_INVALID_PARAMETER},
                      RefusalCase{"ZeroHeight", {5, 0}, BMF_24BPP, 0, false, ERROR_INVALID_PARAMETER},
                      RefusalCase{"NegativeWidth", {-3, 5}, BMF_24BPP, 0, false, ERROR_INVALID_PARAMETER},
                      RefusalCase{"EightBit", {5, 5}, BMF_8BPP, 0, false, ERROR_NOT_SUPPORTED},
                      RefusalCase{"UnknownFormat", {5, 5}, 99, 0, false, ERROR_INVALID_PARAMETER},
                      RefusalCase{"CallerRowsTooShort", {5, 2}, BMF_24BPP, 14, true, ERROR_INVALID_PARAMETER},
                      RefusalCase{"CallerRowsNoStride", {5, 2}, BMF_24BPP, 0, true, ERROR_INVALID_PARAMETER},
                      RefusalCase{"MoreThanFourGigabytes", {100000, 100000}, BMF_24BPP, 0, false, ERROR_INVALID_PARAMETER}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(Bitmap, NoZeroInitLeavesTheStorageToTheDriver) {
  // Nothing can be said of the bytes; the bitmap is made and usable.
  TestBitmap bitmap(9, 3, BMF_24BPP, BMF_NOZEROINIT);
  ASSERT_NE(bitmap.so(), nullptr);
  RECTL all = {0, 0, 9, 3};
  ASSERT_TRUE(EngEraseSurface(bitmap.so(), &all, Bgr(1, 2, 3)));
  // The bottom-right pixel shows the erase reached the last row and column of undefined storage.
  EXPECT_EQ(bitmap.Get(8, 2), Bgr(1, 2, 3));
}

TEST(Bitmap, EraseFillsOnlyTheRectangleInsideTheSurface) {
  for (ULONG format : {BMF_24BPP, BMF_32BPP}) {
    TestBitmap bitmap(11, 7, format);
    bitmap.FillDistinct();
    // Clipped to the surface, the rectangle keeps x from 6 to 10 and y 0 and 1, which the inside
    // test below matches.
    RECTL rect = {6, -3, 40, 2};  // reaches past the top and the right edge
    ASSERT_TRUE(EngEraseSurface(bitmap.so(), &rect, Bgr(0xFE, 0x01, 0x80)));
    for (LONG y = 0; y < 7; ++y) {
      for (LONG x = 0; x < 11; ++x) {
        const bool inside = x >= 6 && y < 2;
        // Pixels outside keep the colours FillDistinct gave them with seed 0.
        EXPECT_EQ(bitmap.Get(x, y), inside ? Bgr(0xFE, 0x01, 0x80) : TestBitmap::Distinct(x, y)) << x << "," << y << " format " << format;
      }
    }
  }
}

// A null rectangle, an inverted one whose left exceeds its right, and a zeroed SURFOBJ the engine
// never made each fail with ERROR_INVALID_PARAMETER.
TEST(Bitmap, EraseRefusesWhatIsNoSurfaceOrNoRectangle) {
  TestBitmap bitmap(4, 4);
  RECTL inverted = {3, 0, 1, 4};
  SetLastError(0);
  EXPECT_FALSE(EngEraseSurface(bitmap.so(), nullptr, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  EXPECT_FALSE(EngEraseSurface(bitmap.so(), &inverted, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SURFOBJ madeUp{};
  RECTL all = {0, 0, 4, 4};
  SetLastError(0);
  EXPECT_FALSE(EngEraseSurface(&madeUp, &all, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Bitmap, ALockedSurfaceOutlivesItsHandleUntilUnlocked) {
  HBITMAP handle = EngCreateBitmap({3, 3}, 0, BMF_24BPP, 0, nullptr);
  ASSERT_NE(handle, nullptr);
  const auto hsurf = reinterpret_cast<HSURF>(handle);
  SURFOBJ* so = EngLockSurface(hsurf);
  ASSERT_NE(so, nullptr);
  // The locked object names the handle it came from.
  EXPECT_EQ(so->hsurf, hsurf);
  ASSERT_TRUE(EngDeleteSurface(hsurf));
  // The handle is gone at once...
  SetLastError(0);
  EXPECT_EQ(EngLockSurface(hsurf), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  SetLastError(0);
  EXPECT_FALSE(EngDeleteSurface(hsurf));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // ...while the locked object still draws.
  RECTL all = {0, 0, 3, 3};
  EXPECT_TRUE(EngEraseSurface(so, &all, 0x123456));
  EngUnlockSurface(so);
}

TEST(Bitmap, HandlesOfOtherKindsAreRefused) {
  HPALETTE palette = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
  ASSERT_NE(palette, nullptr);
  SetLastError(0);
  EXPECT_FALSE(EngDeleteSurface(reinterpret_cast<HSURF>(palette)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // A palette handle passed as a surface is not locked.
  EXPECT_EQ(EngLockSurface(reinterpret_cast<HSURF>(palette)), nullptr);
  EXPECT_TRUE(EngDeletePalette(palette));  // it was left alone

  TestBitmap bitmap(2, 2);
  SetLastError(0);
  // A palette handle passed as the device is refused too.
  EXPECT_FALSE(EngAssociateSurface(bitmap.so()->hsurf, reinterpret_cast<HDEV>(palette), HOOK_BITBLT));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  SetLastError(0);
  // A null surface handle fails with the same error.
  EXPECT_FALSE(EngAssociateSurface(nullptr, nullptr, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Bitmap, APlainBitmapIsNeverAborted) {
  TestBitmap bitmap(2, 2);
  EXPECT_FALSE(EngCheckAbort(bitmap.so()));
  SURFOBJ madeUp{};
  SetLastError(0);
  // For a made-up object the answer is also FALSE, so only the last error tells it apart from a
  // real bitmap.
  EXPECT_FALSE(EngCheckAbort(&madeUp));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
