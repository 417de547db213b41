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

#include "kelo_test_support.h"
#include "win32.h"

namespace kelo::testing {

inline constexpr char kDriverFolder[] = "C:\\Windows\\System32\\spool\\drivers\\x64\\3";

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
    namespace fs = std::filesystem;
    const std::string folder = HostPath(kDriverFolder);
    fs::create_directories(folder);
    std::ofstream(folder + "/rzt300.dat", std::ios::binary).write(reinterpret_cast<const char*>(dataFile.data()),
                                                                 static_cast<std::streamsize>(dataFile.size()));
    if (renderLibrary.empty()) {
      std::ofstream(folder + "/keloprn.dll") << "render driver";
    } else {
      fs::copy_file(renderLibrary, folder + "/keloprn.so", fs::copy_options::overwrite_existing);
    }
    std::ofstream(folder + "/keloui.dll") << "interface driver";
    std::u16string name = u"RZ-T300", environment = u"Windows x64", driverFile = u"keloprn.dll", data = u"rzt300.dat",
                   configFile = u"keloui.dll";
    DRIVER_INFO_2W driver = {3, name.data(), environment.data(), driverFile.data(), data.data(), configFile.data()};
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&driver))) << GetLastError();
    std::u16string printerName = kPrinterName, port = u"USB001";
    PRINTER_INFO_2W info{};
    info.pPrinterName = printerName.data();
    info.pPortName = port.data();
    info.pDriverName = name.data();
    printer_ = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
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
