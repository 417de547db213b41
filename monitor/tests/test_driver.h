// The printer's driver and queues as the monitor's and the maintenance client's tests set
// them up: the spooler tests' configuration library and placeholder render driver and data
// files in the machine's driver folder, added as a version-3 "Windows x64" driver without a
// language monitor, and print queues of it. Needs KELO_SPOOL_TEST_CONFIG.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "win32.h"

namespace kelo::monitor::testing {

inline constexpr char16_t kTestDriverName[] = u"RZ-T300";
inline constexpr char kDriverFolder[] = "C:\\Windows\\System32\\spool\\drivers\\x64\\3";

// Installs the driver `name`; `driverFolder` is the host path of kDriverFolder.
inline void TestDriverInstall(const std::string& driverFolder, std::u16string name = kTestDriverName) {
  namespace fs = std::filesystem;
  fs::create_directories(driverFolder);
  fs::copy_file(KELO_SPOOL_TEST_CONFIG, driverFolder + "/testcfg.so", fs::copy_options::overwrite_existing);
  std::ofstream(driverFolder + "/keloprn.dll") << "render driver";
  std::ofstream(driverFolder + "/model.dat") << "model data";
  std::u16string environment = u"Windows x64", driverFile = u"keloprn.dll", dataFile = u"model.dat", configFile = u"testcfg.dll";
  DRIVER_INFO_3W driver{};
  driver.cVersion = 3;
  driver.pName = name.data();
  driver.pEnvironment = environment.data();
  driver.pDriverPath = driverFile.data();
  driver.pDataFile = dataFile.data();
  driver.pConfigFile = configFile.data();
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver))) << GetLastError();
}

// Adds the print queue `name` of `driver` on `port`.
inline void TestQueueAdd(std::u16string name, std::u16string port, std::u16string driver = kTestDriverName) {
  PRINTER_INFO_2W info{};
  info.pPrinterName = name.data();
  info.pPortName = port.data();
  info.pDriverName = driver.data();
  HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  ASSERT_TRUE(printer) << GetLastError();
  ClosePrinter(printer);
}

}  // namespace kelo::monitor::testing
