// The model record and the printer data values of a printer queue, through the spooler: a
// printer added with the driver whose data file the build generates.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "driver_install.h"
#include "kelo_test_support.h"
#include "model/installed_paper.h"
#include "model/model_cache.h"
#include "model/printer_model.h"
#include "model/printer_value.h"

namespace {

using kelo::testing::kDriverFolder;

// Each test starts with the model cache created, the RZ-T300 driver installed with the generated
// data file, and the queue "RZ-T300 Label" on USB001 open in printer_.
class PrinterModelTest : public kelo::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // Created before any GetModelRecord call. TearDown frees it only after the printer handle is
    // closed.
    ModelCacheCreate();
    ASSERT_TRUE(DriverInstall(u"RZ-T300"));
    printer_ = PrinterAdd(u"RZ-T300 Label", u"RZ-T300");
    ASSERT_NE(printer_, nullptr) << GetLastError();
  }
  void TearDown() override {
    if (printer_ != nullptr) ClosePrinter(printer_);
    ModelCacheFree();
    MachineTest::TearDown();
  }

  // Installs a driver of `name` with the generated data file and stand-ins for its libraries.
  bool DriverInstall(std::u16string name) {
    kelo::testing::TestDriver driver;
    driver.name = std::move(name);
    driver.dataFile = u"rzt300.dat";
    driver.dataSource = KELO_MODEL_DATA_FILE;
    driver.configFile = u"keloui.dll";
    return kelo::testing::TestDriverInstall(driver);
  }

  static HANDLE PrinterAdd(std::u16string name, std::u16string driver) {
    return kelo::testing::TestQueueAdd(std::move(name), u"USB001", std::move(driver));
  }

  static HANDLE PrinterOpen(std::u16string name) {
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ACCESS_USE};
    HANDLE handle = nullptr;
    // OpenPrinterW gives back nothing on failure, so every caller must check for null.
    return OpenPrinterW(name.data(), &handle, &defaults) ? handle : nullptr;
  }

  void ValueSet(std::u16string name, DWORD type, const void* data, DWORD size) const {
    // SetPrinterDataW takes a non-const buffer. A failed ASSERT here ends only this helper, not
    // the calling test.
    ASSERT_EQ(SetPrinterDataW(printer_, name.data(), type, static_cast<LPBYTE>(const_cast<void*>(data)), size),
              static_cast<DWORD>(ERROR_SUCCESS));
  }

  // Stays null if SetUp fails before PrinterAdd, which is why TearDown checks it.
  HANDLE printer_ = nullptr;
};

TEST_F(PrinterModelTest, GeneratedDataFileLoadsForAPrinterOfTheDriver) {
  WCHAR driverName[32];
  // The 0xFF fill shows that GetModelRecord writes a terminated name; otherwise the u16string
  // built from it would run past the name.
  std::memset(driverName, 0xFF, sizeof driverName);
  ModelRecord* model = GetModelRecord(printer_, driverName);
  ASSERT_NE(model, nullptr) << GetLastError();
  EXPECT_EQ(std::u16string(driverName), u"RZ-T300");
  EXPECT_STREQ(model->deviceName, "RZ-T300");
  EXPECT_EQ(model->rasterResolutionX, 300);
  ASSERT_GE(model->forms.count, 2);
  EXPECT_STREQ(model->forms.entries[1].name, "Roll Paper 100(mm)x100(mm)");

  // Looked up again through the cache by the data file's name, even with the file gone.
  std::filesystem::remove(HostPath(std::string(kDriverFolder) + "\\rzt300.dat"));
  // The record comes back through the cache even with the file removed. Two gets are balanced by
  // the two releases below.
  EXPECT_EQ(GetModelRecord(printer_, nullptr), model);
  ReleaseModelRecord(model);
  ReleaseModelRecord(model);
}

TEST_F(PrinterModelTest, PrinterWhoseDataFileIsGoneHasNoModel) {
  std::filesystem::remove(HostPath(std::string(kDriverFolder) + "\\rzt300.dat"));
  WCHAR driverName[32] = {};
  // Clearing the error first ensures ERROR_FILE_NOT_FOUND comes from GetModelRecord.
  SetLastError(0);
  EXPECT_EQ(GetModelRecord(printer_, driverName), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(PrinterModelTest, DriverNameIsCutTo31Characters) {
  // The name has 41 characters. The 32-WCHAR buffer keeps the first 31 and the terminator.
  const std::u16string longName = u"RZ-T300 with a driver name of forty chars";
  ASSERT_TRUE(DriverInstall(longName));
  HANDLE printer = PrinterAdd(u"Long Printer", longName);
  ASSERT_NE(printer, nullptr) << GetLastError();
  WCHAR driverName[32];
  ModelRecord* model = GetModelRecord(printer, driverName);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(std::u16string(driverName), longName.substr(0, 31));
  ReleaseModelRecord(model);
  ClosePrinter(printer);
}

TEST_F(PrinterModelTest, NoPrinterNoModel) {
  WCHAR driverName[32];
  SetLastError(0);
  EXPECT_EQ(GetModelRecord(nullptr, driverName), nullptr);
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
}

TEST_F(PrinterModelTest, PrintersOfTheDriverOnSeveralThreadsShareOneRecord) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 25;
  // Taken first and released last, so every thread's lookups are compared with one pointer.
  ModelRecord* expected = GetModelRecord(printer_, nullptr);
  ASSERT_NE(expected, nullptr);
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each thread opens its own handle to the same queue.
      HANDLE printer = PrinterOpen(u"RZ-T300 Label");
      for (int round = 0; round < kRounds; ++round) {
        WCHAR driverName[32] = {};
        ModelRecord* model = GetModelRecord(printer, driverName);
        // Each thread counts in its own slot, so no counter is shared; the counts are read only
        // after join.
        if (model != expected || std::u16string(driverName) != u"RZ-T300") ++mismatches[t];
        // Every get is released, even on a mismatch.
        ReleaseModelRecord(model);
      }
      ClosePrinter(printer);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
  ReleaseModelRecord(expected);
}

// --- Printer data values ---------------------------------------------------------------------

TEST_F(PrinterModelTest, PropertyFlagsAreTakenOnlyAsFourBinaryBytes) {
  PrinterValue flagsValue;
  ASSERT_TRUE(PrinterValueMake(PRINTER_VALUE_PTR_PROP_DATA, 0, 0, &flagsValue));
  DWORD flags = PRINTER_PROP_DEFAULT;
  // On each failed read, flags keep PRINTER_PROP_DEFAULT, which is 7.
  EXPECT_FALSE(ReadPrinterValue(printer_, &flagsValue, &flags));  // absent
  EXPECT_EQ(flags, 7u);

  const unsigned char eight[8] = {2, 0, 0, 0, 0, 0, 0, 0};
  ValueSet(u"PtrPropData", REG_BINARY, eight, sizeof eight);
  EXPECT_FALSE(ReadPrinterValue(printer_, &flagsValue, &flags));
  EXPECT_EQ(flags, 7u);

  const DWORD asDword = 2;
  ValueSet(u"PtrPropData", REG_DWORD, &asDword, sizeof asDword);
  EXPECT_FALSE(ReadPrinterValue(printer_, &flagsValue, &flags));
  EXPECT_EQ(flags, 7u);

  // Four REG_BINARY bytes are taken as they are, even with nearly all bits set.
  const DWORD four = 0xFFFFFFFA;
  ValueSet(u"PtrPropData", REG_BINARY, &four, sizeof four);
  EXPECT_TRUE(ReadPrinterValue(printer_, &flagsValue, &flags));
  EXPECT_EQ(flags, 0xFFFFFFFAu);
}

TEST_F(PrinterModelTest, InstalledPaperAndPenDataAreReadWhole) {
  InstalledPaper stored{};
  std::memcpy(stored.name, u"Label 4(in)x6(in)", sizeof u"Label 4(in)x6(in)");
  // 101600 × 152400 µm is 4 × 6 inches.
  stored.width = 101600;
  stored.length = 152400;
  stored.right = 101600;
  stored.bottom = 152400;
  ValueSet(u"InstalledForm", REG_BINARY, &stored, sizeof stored);
  PrinterValue paperValue;
  ASSERT_TRUE(PrinterValueMake(PRINTER_VALUE_INSTALLED_FORM, 0, 0, &paperValue));
  ModelRecord* model = GetModelRecord(printer_, nullptr);
  ASSERT_NE(model, nullptr);
  InstalledPaper paper;
  // The default from the model is overwritten whole, and memcmp checks every byte.
  InstalledPaperDefault(model, &paper);
  ReleaseModelRecord(model);
  ASSERT_TRUE(ReadPrinterValue(printer_, &paperValue, &paper));
  EXPECT_EQ(std::memcmp(&paper, &stored, sizeof paper), 0);

  const WORD pens[5] = {1, 2, 3, 4, 5};
  ValueSet(u"PenData3", REG_BINARY, pens, sizeof pens);
  PrinterValue five, four;
  ASSERT_TRUE(PrinterValueMake(PRINTER_VALUE_PEN_DATA, 3, 5, &five));
  ASSERT_TRUE(PrinterValueMake(PRINTER_VALUE_PEN_DATA, 3, 4, &four));
  WORD read[5] = {};
  // PenData3 holds five WORDs (10 bytes). A value made for 4 pens expects 8 bytes, so only the
  // 5-pen value reads.
  EXPECT_FALSE(ReadPrinterValue(printer_, &four, read));
  EXPECT_TRUE(ReadPrinterValue(printer_, &five, read));
  EXPECT_EQ(std::memcmp(read, pens, sizeof pens), 0);
}

}  // namespace
