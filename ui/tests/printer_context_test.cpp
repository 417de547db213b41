// The printer context of one call: the model's defaults with the call's settings merged,
// and the printer data values over their defaults only when asked for (pen plotters always
// read theirs).
#include <gtest/gtest.h>

#include <vector>

#include "context/printer_context.h"
#include "keloui_fixture.h"
#include "model/model_cache.h"
#include "model_file_builder.h"

namespace kelo::testing {
namespace {

// Each test calls CreatePrinterContext directly, so the model cache is created after keloui's own
// set-up and freed before its tear-down.
class PrinterContextTest : public KelouiTest {
 protected:
  void SetUp() override {
    KelouiTest::SetUp();
    ModelCacheCreate();
  }
  void TearDown() override {
    ModelCacheFree();
    KelouiTest::TearDown();
  }

  void PrinterInstall(const std::vector<uint8_t>& dataFile) {
    ASSERT_NO_FATAL_FAILURE(DriverInstall(dataFile));
    ASSERT_NO_FATAL_FAILURE(PrinterAdd());
  }

  // Writes an InstalledForm value holding only a name, a width and a length. Copying at most 31
  // units into the zeroed record keeps the 32-unit name ended, and every other edge stays zero.
  void LoadedPaperSet(const char16_t* name, LONG width, LONG length) const {
    InstalledPaper paper{};
    std::u16string(name).copy(paper.name, 31);
    paper.width = width;
    paper.length = length;
    PrinterValueSet(u"InstalledForm", REG_BINARY, &paper, sizeof paper);
  }

  // A pen plotter with four pens 1..4 and two forms.
  static std::vector<uint8_t> PenPlotter() {
    ModelFile model;
    model.Set32(kFlagsAt, 0x0002);  // colour, no raster
    model.Set16(kPenCountAt, 4);
    model.Forms({{"Sheet 100x150", 100000, 150000}, {"Sheet 100x100", 100000, 100000}});
    model.Pens({1, 2, 3, 4});
    return model.Bytes();
  }

  // Pen sets lie one after another in context->pens, each penCount words long; with four pens, set
  // 2 starts at word 8.
  static std::vector<WORD> Pens(const PrinterContext* context, DWORD set) {
    const WORD* first = context->pens + set * context->model->penCount;
    return std::vector<WORD>(first, first + context->model->penCount);
  }
};

TEST_F(PrinterContextTest, ARasterContextReadsValuesOnlyWhenAsked) {
  ASSERT_NO_FATAL_FAILURE(PrinterInstall(ShippedDataFile()));
  ASSERT_NO_FATAL_FAILURE(LoadedPaperSet(u"Loaded", 60000, 0));
  // 0xFA masked to its low three bits is 2, so a read value can be told apart from the default 7.
  const DWORD flags = 0xFA;
  ASSERT_NO_FATAL_FAILURE(PrinterValueSet(u"PtrPropData", REG_BINARY, &flags, sizeof flags));

  // Without PRINTER_CONTEXT_READ_VALUES the stored InstalledForm and PtrPropData are ignored. The
  // paper is the model's default form and the flags are 7. There are no pens and nothing is
  // rejected.
  PrinterContext* plain = CreatePrinterContext(printer_, nullptr, nullptr, 0);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(Text(plain->installedPaper.name, 32), u"Roll Paper 100(mm)x100(mm)");
  EXPECT_EQ(plain->installedPaper.width, 100000);
  EXPECT_EQ(plain->installedPaper.bottom, 100000);
  EXPECT_EQ(plain->propertyFlags, 7u);
  EXPECT_EQ(plain->pens, nullptr);
  EXPECT_EQ(plain->mergeResult, 0u);
  EXPECT_EQ(Text(plain->settings.dmPublic.dmDeviceName, 32), u"RZ-T300");
  DestroyPrinterContext(plain);

  PrinterContext* valued = CreatePrinterContext(printer_, nullptr, nullptr, PRINTER_CONTEXT_READ_VALUES);
  ASSERT_NE(valued, nullptr);
  EXPECT_EQ(Text(valued->installedPaper.name, 32), u"Loaded");
  EXPECT_EQ(valued->installedPaper.length, 0);
  EXPECT_EQ(valued->propertyFlags, 2u);  // bits 0..2 kept
  DestroyPrinterContext(valued);

  // An eight-byte PtrPropData is not four bytes long, so the flags fall back to the default 7.
  const ULONGLONG wide = 0;  // a value of another size is ignored
  ASSERT_NO_FATAL_FAILURE(PrinterValueSet(u"PtrPropData", REG_BINARY, &wide, sizeof wide));
  valued = CreatePrinterContext(printer_, nullptr, nullptr, PRINTER_CONTEXT_READ_VALUES);
  ASSERT_NE(valued, nullptr);
  EXPECT_EQ(valued->propertyFlags, 7u);
  DestroyPrinterContext(valued);
}

TEST_F(PrinterContextTest, TheSettingsAreMergedOverTheDefaultsWithTheirRejections) {
  ASSERT_NO_FATAL_FAILURE(PrinterInstall(ShippedDataFile()));
  SettingsFilesClear();
  // Orientation 3 is rejected, so mergeResult holds DM_ORIENTATION and the default 1 stays. The
  // accepted copies and the default paper size 0x4001 pass through.
  DocumentSettings job = JobRecord(DM_ORIENTATION | DM_COPIES, 0, 0, 0, u"");
  job.dmPublic.dmOrientation = 3;
  job.dmPublic.dmCopies = 7;
  PrinterContext* context = CreatePrinterContext(printer_, &job.dmPublic, nullptr, 0);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->mergeResult, static_cast<DWORD>(DM_ORIENTATION));
  EXPECT_EQ(context->settings.dmPublic.dmOrientation, 1);
  EXPECT_EQ(context->settings.dmPublic.dmCopies, 7);
  EXPECT_EQ(context->settings.dmPublic.dmPaperSize, 0x4001);
  DestroyPrinterContext(context);
}

TEST_F(PrinterContextTest, APenPlotterReadsItsCurrentSetOrAllEight) {
  ASSERT_NO_FATAL_FAILURE(PrinterInstall(PenPlotter()));
  // Current set 2 is read from PenData3, so stored pen values are numbered from one.
  const BYTE current = 2;
  ASSERT_NO_FATAL_FAILURE(PrinterValueSet(u"IndexPenData", REG_BINARY, &current, sizeof current));
  const WORD third[4] = {7, 7, 8, 8};
  ASSERT_NO_FATAL_FAILURE(PrinterValueSet(u"PenData3", REG_BINARY, third, sizeof third));
  ASSERT_NO_FATAL_FAILURE(LoadedPaperSet(u"Loaded", 90000, 90000));

  // A pen plotter reads its values even without the flag. It gets one set, the current one, and
  // the loaded paper.
  PrinterContext* one = CreatePrinterContext(printer_, nullptr, nullptr, 0);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->penSet, 2u);
  EXPECT_EQ(one->penSets, 1u);
  EXPECT_EQ(Pens(one, 0), (std::vector<WORD>{7, 7, 8, 8}));
  EXPECT_EQ(Text(one->installedPaper.name, 32), u"Loaded");
  DestroyPrinterContext(one);

  // With the flag all eight sets are read, and any set without a stored value keeps the model's
  // pens 1..4.
  PrinterContext* all = CreatePrinterContext(printer_, nullptr, nullptr, PRINTER_CONTEXT_READ_VALUES);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->penSets, 8u);
  EXPECT_EQ(Pens(all, 0), (std::vector<WORD>{1, 2, 3, 4}));
  EXPECT_EQ(Pens(all, 2), (std::vector<WORD>{7, 7, 8, 8}));
  EXPECT_EQ(Pens(all, 7), (std::vector<WORD>{1, 2, 3, 4}));
  DestroyPrinterContext(all);

  // An index of 9 lies past the eight sets, so the current set falls back to 0 with the model's
  // pens.
  const BYTE outOfRange = 9;
  ASSERT_NO_FATAL_FAILURE(PrinterValueSet(u"IndexPenData", REG_BINARY, &outOfRange, sizeof outOfRange));
  PrinterContext* reset = CreatePrinterContext(printer_, nullptr, nullptr, 0);
  ASSERT_NE(reset, nullptr);
  EXPECT_EQ(reset->penSet, 0u);
  EXPECT_EQ(Pens(reset, 0), (std::vector<WORD>{1, 2, 3, 4}));
  DestroyPrinterContext(reset);
}

TEST_F(PrinterContextTest, WithoutItsModelThereIsNoContextAndTheMemoryMessage) {
  ASSERT_NO_FATAL_FAILURE(PrinterInstall(ShippedDataFile()));
  // With the model file gone no context is made. 1902 is the id that the query message test
  // formats as "Failed to allocate memory.".
  std::filesystem::remove(HostPath(std::string(kDriverFolder) + "\\rzt300.dat"));
  DWORD error = 0;
  EXPECT_EQ(CreatePrinterContext(printer_, nullptr, &error, 0), nullptr);
  EXPECT_EQ(error, 1902u);
}

}  // namespace
}  // namespace kelo::testing
