// Palettes of the engine and the translation of colour indices through an XLATEOBJ.
#include "engine/engine_fixture.h"

namespace {

TEST(Palette, EachModeMakesAPaletteThatIsDeletedOnce) {
  ULONG colours[] = {0xFFFFFF, 0x0000FF, 0xFEFFFF};
  // One palette per mode; the bitfield masks are 5, 6 and 5 bits wide.
  const HPALETTE palettes[] = {
      EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0),
      EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0),
      EngCreatePalette(PAL_BITFIELDS, 0, nullptr, 0xF800, 0x07E0, 0x001F),
      EngCreatePalette(PAL_INDEXED, 3, colours, 0, 0, 0),
  };
  for (HPALETTE palette : palettes) {
    ASSERT_NE(palette, nullptr);
    EXPECT_TRUE(EngDeletePalette(palette));
    SetLastError(0);
    // A second delete of the same handle fails with ERROR_INVALID_HANDLE.
    EXPECT_FALSE(EngDeletePalette(palette));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  }
}

TEST(Palette, RefusesWhatDescribesNoColours) {
  ULONG colours[] = {0};
  struct Case {
    ULONG mode;
    ULONG count;
    ULONG* table;
    FLONG red, green, blue;
  };
  // Refused: an indexed palette with no colours, with no table, or with 65537 entries. Also
  // refused: bitfields with an empty blue mask, with green and blue overlapping at bit 16, or with
  // a red mask split by a gap. PAL_CMYK and a zero mode are refused as well.
  for (const Case& c :
       {Case{PAL_INDEXED, 0, colours, 0, 0, 0}, Case{PAL_INDEXED, 1, nullptr, 0, 0, 0}, Case{PAL_INDEXED, 65537, colours, 0, 0, 0},
        Case{PAL_BITFIELDS, 0, nullptr, 0xFF, 0xFF00, 0}, Case{PAL_BITFIELDS, 0, nullptr, 0xFF, 0x1FF00, 0xFF0000},
        Case{PAL_BITFIELDS, 0, nullptr, 0xF0F, 0xF000, 0xFF0000}, Case{PAL_CMYK, 0, nullptr, 0, 0, 0}, Case{0, 0, nullptr, 0, 0, 0}}) {
    SetLastError(0);
    EXPECT_EQ(EngCreatePalette(c.mode, c.count, c.table, c.red, c.green, c.blue), nullptr) << "mode " << c.mode;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

TEST(Xlate, IndicesTranslateThroughTheObjectAsItSays) {
  // A null object returns the index unchanged, as XO_TRIVIAL does.
  EXPECT_EQ(XLATEOBJ_iXlate(nullptr, 0x123456), 0x123456u);
  XLATEOBJ trivial{};
  trivial.flXlate = XO_TRIVIAL;
  EXPECT_EQ(XLATEOBJ_iXlate(&trivial, 0xABCDEF), 0xABCDEFu);
  ULONG table[] = {7, 8, 9};
  XLATEOBJ lookup{};
  lookup.flXlate = XO_TABLE;
  lookup.cEntries = 3;
  lookup.pulXlate = table;
  // XO_TABLE looks the index up, so 2 gives table[2] = 9.
  EXPECT_EQ(XLATEOBJ_iXlate(&lookup, 2), 9u);
  EXPECT_EQ(XLATEOBJ_iXlate(&lookup, 3), 0u);  // past the table
  XLATEOBJ unknown{};
  SetLastError(0);
  // An object with no known flag gives 0xFFFFFFFF and ERROR_INVALID_PARAMETER.
  EXPECT_EQ(XLATEOBJ_iXlate(&unknown, 1), 0xFFFFFFFFu);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(EngineMemory, BlocksAreZeroedOnRequestAndNoneIsEmpty) {
  // FL_ZERO_MEMORY asks for the 64 bytes to be zeroed; the last argument is the block's tag.
  auto* block = static_cast<BYTE*>(EngAllocMem(FL_ZERO_MEMORY, 64, 0x74736574));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::count(block, block + 64, 0), 64);
  EngFreeMem(block);
  SetLastError(0);
  // A zero-sized request is refused as a parameter error.
  EXPECT_EQ(EngAllocMem(0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The engine's own last-error pair returns what was set.
  EngSetLastError(ERROR_NOT_READY);
  EXPECT_EQ(EngGetLastError(), static_cast<ULONG>(ERROR_NOT_READY));
}

}  // namespace
