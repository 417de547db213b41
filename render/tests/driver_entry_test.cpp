// The deliverable as the engine and the loader see it: its three exports, the function table
// it hands over, and what its load does with the debug switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kelo_test_support.h"
#include "win32.h"

namespace {

// SetUp copies the built library into System32 on the test machine for Load to load. TearDown
// frees the module if a test left it loaded and resets the process image.
class DriverEntryTest : public kelo::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    std::filesystem::create_directories(HostPath("C:\\Windows\\System32"));
    std::filesystem::copy_file(KELOPRN_LIBRARY, HostPath("C:\\Windows\\System32\\keloprn.so"),
                               std::filesystem::copy_options::overwrite_existing);
  }
  void TearDown() override {
    if (module_ != nullptr) FreeLibrary(module_);
    KeloPlatformSetProcessImage(nullptr);
    MachineTest::TearDown();
  }

  void Load() {
    // Loading runs the library's load step, which reads the debug switches. Tests that check the
    // log write the ini file and set the process image before calling this.
    module_ = LoadLibraryW(u"C:\\Windows\\System32\\keloprn.dll");
    ASSERT_NE(module_, nullptr) << GetLastError();
  }

  template <typename F>
  F Export(const char* name) const {
    // GetProcAddress's result is first cast to a plain function pointer type, so the cast to F is
    // between function pointer types.
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module_, name)));
  }

  void IniWrite(const std::string& text) const {
    std::filesystem::create_directories(HostPath("C:\\Temp"));
    std::ofstream(HostPath("C:\\Temp\\ZunaJet.ini")) << text;
  }

  // Names of the driver logs in C:\temp, in directory order. A missing folder yields none.
  std::vector<std::string> Logs() const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(HostPath("C:\\temp"), error)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("keloprn_", 0) == 0) names.push_back(name);
    }
    return names;
  }

  // Null while nothing is loaded.
  HMODULE module_ = nullptr;
};

TEST_F(DriverEntryTest, OnlyTheThreeEntryPointsAreExported) {
  Load();
  for (const char* name : {"DrvQueryDriverInfo", "DrvEnableDriver", "DrvDisableDriver"}) {
    EXPECT_NE(GetProcAddress(module_, name), nullptr) << name;
  }
  // Internal functions are not visible by name, even those the engine receives through the
  // function table.
  for (const char* name : {"DrvEnablePDEV", "DrvDisablePDEV", "DrvEnableSurface", "DrvSendPage", "DrvEscape", "DrvBitBlt",
                           "ModelCacheCreate", "DebugOptionsLoad"}) {
    EXPECT_EQ(GetProcAddress(module_, name), nullptr) << name;
  }
}

TEST_F(DriverEntryTest, QueryDriverInfoAnswersTheUserModeQueryOnly) {
  Load();
  auto query = Export<PFN_DrvQueryDriverInfo>("DrvQueryDriverInfo");
  ASSERT_NE(query, nullptr);
  DWORD answer = 0, needed = 0;
  // DRVQUERY_USERMODE answers 1 in a 4-byte DWORD and reports those 4 bytes in needed.
  ASSERT_TRUE(query(DRVQUERY_USERMODE, &answer, sizeof answer, &needed));
  EXPECT_EQ(answer, 1u);
  EXPECT_EQ(needed, 4u);

  BYTE small[3] = {0xEE, 0xEE, 0xEE};
  needed = 0;
  SetLastError(0);
  // A 3-byte buffer is refused with ERROR_INSUFFICIENT_BUFFER. needed still says 4, and the buffer
  // is left untouched.
  EXPECT_FALSE(query(DRVQUERY_USERMODE, small, sizeof small, &needed));
  EXPECT_EQ(needed, 4u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(small[0], 0xEE);
  SetLastError(0);
  // A null buffer counts as no room, even when the stated size is 4.
  EXPECT_FALSE(query(DRVQUERY_USERMODE, nullptr, 4, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  SetLastError(0);
  // Any other query index is refused as an invalid parameter.
  EXPECT_FALSE(query(2, &answer, sizeof answer, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(DriverEntryTest, EnableDriverRefusesOldEnginesAndShortEnableData) {
  Load();
  auto enable = Export<PFN_DrvEnableDriver>("DrvEnableDriver");
  ASSERT_NE(enable, nullptr);
  DRVENABLEDATA data{};
  SetLastError(0);
  // 0x1FFFF is one below 0x20000, the version the driver reports for itself in the next test.
  EXPECT_FALSE(enable(0x1FFFF, sizeof data, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_DRIVER_LEVEL));
  SetLastError(0);
  // 15 bytes cannot hold a DRVENABLEDATA. The call is refused, and neither the count nor the table
  // pointer is written.
  EXPECT_FALSE(enable(0x20000, 15, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(data.c, 0u);
  EXPECT_EQ(data.pdrvfn, nullptr);
}

TEST_F(DriverEntryTest, EnableDriverHandsOverItsFunctionTableInOrder) {
  Load();
  auto enable = Export<PFN_DrvEnableDriver>("DrvEnableDriver");
  ASSERT_NE(enable, nullptr);
  DRVENABLEDATA data{};
  ASSERT_TRUE(enable(DDI_DRIVER_VERSION_NT5_01, sizeof data, &data));
  EXPECT_EQ(data.iDriverVersion, 0x20000u);
  // The function indexes, in the order the table must list them.
  const std::vector<ULONG> expected = {8, 0, 7, 1, 2, 3, 4, 31, 18, 20, 19, 23, 32, 33, 35, 34, 24};
  ASSERT_EQ(data.c, expected.size());
  std::vector<PFN> functions;
  for (ULONG i = 0; i < data.c; ++i) {
    EXPECT_EQ(data.pdrvfn[i].iFunc, expected[i]) << "entry " << i;
    ASSERT_NE(data.pdrvfn[i].pfn, nullptr);
    // No function appears twice in the table.
    EXPECT_EQ(std::count(functions.begin(), functions.end(), data.pdrvfn[i].pfn), 0) << "entry " << i;
    functions.push_back(data.pdrvfn[i].pfn);
  }
  // The first entry is the same function that is exported as DrvDisableDriver. It is then called
  // to undo the successful enable.
  EXPECT_EQ(reinterpret_cast<void*>(data.pdrvfn[0].pfn), reinterpret_cast<void*>(GetProcAddress(module_, "DrvDisableDriver")));
  Export<PFN_DrvDisableDriver>("DrvDisableDriver")();
}

TEST_F(DriverEntryTest, WithoutTheIniFileNoLogIsKept) {
  // In the spooler but with no ini file, LogPrint stays off and the load opens no log.
  KeloPlatformSetProcessImage("C:\\Windows\\System32\\spoolsv.exe");
  Load();
  EXPECT_TRUE(Logs().empty());
}

TEST_F(DriverEntryTest, LogPrintOutsideTheSpoolerKeepsNoLog) {
  // Section [1000C] is the one the switches are read from.
  IniWrite("[1000C]\nLogPrint=1\n");
  KeloPlatformSetProcessImage("C:\\Program Files\\Labels\\labels.exe");
  Load();
  EXPECT_TRUE(Logs().empty());
}

TEST_F(DriverEntryTest, LogPrintInsideTheSpoolerOpensTheLogAtLoad) {
  IniWrite("[1000C]\nLogPrint=1\n");
  KeloPlatformSetProcessImage("C:\\Windows\\System32\\spoolsv.exe");
  Load();
  EXPECT_EQ(Logs().size(), 1u);
  // The test frees the module itself and clears module_, so TearDown does not free it again.
  ASSERT_TRUE(FreeLibrary(module_));
  module_ = nullptr;
}

}  // namespace
