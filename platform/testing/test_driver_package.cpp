/*
 * Builds a printer driver INF from a TestPackage and writes it, with six placeholder files, into a
 * folder of the machine for installation tests. TestPackageInfText pastes five of the package's
 * fields into otherwise fixed INF text. TestPackageWrite maps the drive folder to a host folder,
 * writes that text as test.inf beside the files, and returns the INF's drive path for the
 * installing calls.
 */
#include "test_driver_package.h"

#include <filesystem>
#include <fstream>

#include "driver_install.h"

namespace kelo::testing {

// Provider and the language monitor's name go through %Maker% and %MonitorName%, which [Strings]
// resolves to package.provider and package.monitorName. DriverVer, the model name and the hardware
// id are pasted in directly, so tests that need another form edit the returned text instead.
std::string TestPackageInfText(const TestPackage& package) {
  return "; a test printer driver package\n"
         "[Version]\n"
         "Signature=\"$Windows NT$\"\n"
         "Class=Printer\n"
         "ClassGuid={4D36E979-E325-11CE-BFC1-08002BE10318}\n"
         "Provider=%Maker%\n"
         "DriverVer=" +
         package.driverVer +
         "\n\n"
         "[Manufacturer]\n"
         "%Maker%=Maker,NTamd64\n\n"
         "[Maker.NTamd64]\n"
         "\"" +
         package.modelName + "\" = Model.Install, " + package.hardwareId +
         "\n\n"
         "[Model.Install]\n"
         "CopyFiles=Model.Driver,Model.System\n"
         "DriverFile=testprn.dll\n"
         "ConfigFile=testui.dll\n"
         "DataFile=test.dat\n"
         "LanguageMonitor=\"%MonitorName%,testmon.dll\"\n\n"
         "[Model.Driver]\n"
         "testprn.dll\n"
         "testui.dll\n"
         "test.dat\n"
         "test.icc\n\n"
         "[Model.System]\n"
         "testmon.dll\n"
         "testext.dll\n\n"
         "[DestinationDirs]\n"
         "DefaultDestDir=66000\n"
         "Model.System=66002\n\n"
         "[SourceDisksNames]\n"
         "1 = \"Test Disk\",,,\n\n"
         "[SourceDisksFiles]\n"
         "testprn.dll = 1\n"
         "testui.dll = 1\n"
         "test.dat = 1\n"
         "test.icc = 1\n"
         "testmon.dll = 1\n"
         "testext.dll = 1\n\n"
         "[Strings]\n"
         "Maker=\"" +
         package.provider +
         "\"\n"
         "MonitorName=\"" +
         package.monitorName + "\"\n";
}

std::string TestPackageWrite(const TestPackage& package, const std::string& windowsFolder) {
  const std::string folder = MachinePath(windowsFolder);
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/test.inf", std::ios::binary) << TestPackageInfText(package);
  // Only testprn.so takes its bytes from the package, so a test can tell which package's render
  // driver ended up in the driver folder.
  const std::pair<const char*, std::string> files[] = {{"testprn.so", package.renderBytes}, {"testui.so", "interface driver"},
                                                       {"test.dat", "model data"},          {"test.icc", "colour profile"},
                                                       {"testmon.so", "language monitor"},  {"testext.so", "extension"}};
  for (const auto& [name, bytes] : files) std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
  // The drive path is joined with a backslash: for "C:\pkg" this gives "C:\pkg\test.inf".
  return windowsFolder + "\\test.inf";
}

}  // namespace kelo::testing
