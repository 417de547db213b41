// A printer driver and its print queues as tests and benchmarks set them up on their machine:
// the driver's files put into the machine's driver folder, then added as a version-3
// "Windows x64" driver. For programs with or without a test framework.
#pragma once

#include <string>

#include "win32.h"

namespace kelo::testing {

inline constexpr char kDriverFolder[] = "C:\\Windows\\System32\\spool\\drivers\\x64\\3";

// Each file of the driver is installed from a host file when one is named, else as a
// placeholder of that name (the spooler only checks that it is there). A library named
// NAME.dll is installed as NAME.so, the file the stand-in loads.
struct TestDriver {
  std::u16string name;
  std::u16string driverFile = u"keloprn.dll";
  std::string renderLibrary;
  std::u16string dataFile = u"model.dat";
  std::string dataSource;
  std::string dataContent = "model data";  // the placeholder's bytes
  std::u16string configFile = u"testcfg.dll";
  std::string configLibrary;
  // The language monitor, already installed; none when empty.
  std::u16string monitorName;
};

// Host path of a drive path on the current machine.
std::string MachinePath(const std::string& windowsPath);

// Installs `driver` on the current machine; false when it could not (GetLastError says why
// when the spooler refused it).
bool TestDriverInstall(const TestDriver& driver);

// Adds the print queue `name` of `driver` on `port` with `attributes`: its handle with full
// access, or null.
HANDLE TestQueueAdd(std::u16string name, std::u16string port, std::u16string driver, DWORD attributes = 0);

}  // namespace kelo::testing
