/*
 * Installs a test printer driver on the current machine. Each of its three files is either copied
 * from a host file or written as a small placeholder into the host folder that the driver folder
 * maps to. Only then is the driver registered through AddPrinterDriverW with a level-3 record.
 * TestQueueAdd adds a print queue for a registered driver through AddPrinterW at level 2.
 */
#include "driver_install.h"

#include <filesystem>
#include <fstream>

#include "kelo_platform.h"

namespace kelo::testing {
namespace {

namespace fs = std::filesystem;

// Each UTF-16 unit becomes one char, so only ASCII names come through unchanged.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// A host file copied in as NAME.dll is a library the stand-in loads as NAME.so; another keeps
// its name.
std::string LibraryFileName(const std::u16string& dllName) {
  std::string name = Narrow(dllName);
  // For example, keloprn.dll becomes keloprn.so, while model.dat is left as it is.
  if (name.ends_with(".dll")) name.replace(name.size() - 4, 4, ".so");
  return name;
}

// Installs `dllName` into `folder` from `source`, or as a placeholder holding `placeholder`.
bool FilePlace(const std::string& folder, const std::u16string& dllName, const std::string& source, const std::string& placeholder) {
  std::error_code error;
  if (!source.empty()) {
    // A copied file takes the library name and overwrites any earlier copy. A placeholder keeps
    // the name as given.
    return fs::copy_file(source, folder + "/" + LibraryFileName(dllName), fs::copy_options::overwrite_existing, error);
  }
  std::ofstream file(folder + "/" + Narrow(dllName), std::ios::binary);
  file << placeholder;
  return file.good();
}

}  // namespace

std::string MachinePath(const std::string& windowsPath) {
  char host[4096];
  // The returned length sets the string's size, so the buffer is never read up to a terminator.
  return std::string(host, KeloPlatformMapPath(windowsPath.c_str(), host, sizeof host));
}

bool TestDriverInstall(const TestDriver& driver) {
  const std::string folder = MachinePath(kDriverFolder);
  std::error_code error;
  // A failure here is left to show up when the files are placed.
  fs::create_directories(folder, error);
  // The check stops at the first file that fails, and nothing is registered in that case.
  if (!FilePlace(folder, driver.driverFile, driver.renderLibrary, "render driver") ||
      !FilePlace(folder, driver.dataFile, driver.dataSource, driver.dataContent) ||
      !FilePlace(folder, driver.configFile, driver.configLibrary, "interface driver")) {
    return false;
  }
  // The record takes non-const pointers, so the strings are copied into locals that stay alive
  // until AddPrinterDriverW returns.
  std::u16string name = driver.name, environment = u"Windows x64", driverFile = driver.driverFile, dataFile = driver.dataFile,
                 configFile = driver.configFile, monitor = driver.monitorName;
  DRIVER_INFO_3W info{};
  info.cVersion = 3;
  info.pName = name.data();
  info.pEnvironment = environment.data();
  info.pDriverPath = driverFile.data();
  info.pDataFile = dataFile.data();
  info.pConfigFile = configFile.data();
  // An empty monitor name is passed as a null pointer, which means no language monitor.
  info.pMonitorName = monitor.empty() ? nullptr : monitor.data();
  return AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info));
}

// The parameters are taken by value so that data() yields the writable pointers PRINTER_INFO_2W
// holds.
HANDLE TestQueueAdd(std::u16string name, std::u16string port, std::u16string driver, DWORD attributes) {
  PRINTER_INFO_2W info{};
  info.pPrinterName = name.data();
  info.pPortName = port.data();
  info.pDriverName = driver.data();
  info.Attributes = attributes;
  return AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
}

}  // namespace kelo::testing
