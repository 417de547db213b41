// What the render driver's tests share: a machine with the driver "RZ-T300" installed from a
// data file (the shipped one, or one a test builds) and one printer of it, "RZ-T300 Label".
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver_install.h"
#include "kelo_test_support.h"
#include "win32.h"

namespace kelo::testing {

class RenderPrinterTest : public MachineTest {
 protected:
  void TearDown() override {
    if (printer_ != nullptr) ClosePrinter(printer_);
    MachineTest::TearDown();
  }

  // The data file the build ships.
  static std::vector<uint8_t> ShippedDataFile() {
    std::ifstream file(KELO_MODEL_DATA_FILE, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  // Installs the driver with `dataFile` as its data file, `renderLibrary` (a host path) as its
  // render driver when given, and adds the printer; printer_ is its handle with full access.
  void PrinterInstall(const std::vector<uint8_t>& dataFile, const std::string& renderLibrary = "") {
    TestDriver driver;
    driver.name = u"RZ-T300";
    driver.renderLibrary = renderLibrary;
    driver.dataFile = u"rzt300.dat";
    driver.dataContent = std::string(dataFile.begin(), dataFile.end());
    driver.configFile = u"keloui.dll";
    ASSERT_TRUE(TestDriverInstall(driver)) << GetLastError();
    printer_ = TestQueueAdd(kPrinterName, u"USB001", driver.name);
    ASSERT_NE(printer_, nullptr) << GetLastError();
  }

  // Stores a printer data value of the printer.
  void PrinterValueSet(std::u16string name, DWORD type, const void* data, DWORD size) const {
    ASSERT_EQ(SetPrinterDataW(printer_, name.data(), type, static_cast<LPBYTE>(const_cast<void*>(data)), size),
              static_cast<DWORD>(ERROR_SUCCESS));
  }

  // The bytes spooled for a job.
  std::string JobData(DWORD job) const {
    char name[32];
    std::snprintf(name, sizeof name, "%05u.SPL", static_cast<unsigned>(job));
    return ReadHostFile(HostPath(std::string("C:\\Windows\\System32\\spool\\PRINTERS\\") + name));
  }

  static constexpr char16_t kPrinterName[] = u"RZ-T300 Label";
  HANDLE printer_ = nullptr;
};

}  // namespace kelo::testing
