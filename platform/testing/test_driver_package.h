// A small printer driver package for device-installation tests: an INF of the form the
// machine's packages have, and placeholder files, written into a folder of the machine.
#pragma once

#include <string>

namespace kelo::testing {

struct TestPackage {
  std::string provider = "Test Maker";
  std::string driverVer = "04/17/2018,6.4.3790.2";
  std::string modelName = "RZ-T300";
  std::string hardwareId = "USBPRINT\\VeltraneRZ_T3007C41";
  std::string monitorName = "RZT300 Mon";
  std::string renderBytes = "render driver";  // the driver file's contents
};

// The package's INF text: testprn.dll (driver), testui.dll (interface driver), test.dat and
// test.icc to the driver folder (DIRID 66000); testmon.dll (the language monitor) and
// testext.dll to the system folder (66002).
std::string TestPackageInfText(const TestPackage& package);

// Writes test.inf and the files (each library "x.dll" as the host's "x.so") into the drive
// folder `windowsFolder`; the INF's drive path.
std::string TestPackageWrite(const TestPackage& package, const std::string& windowsFolder);

}  // namespace kelo::testing
