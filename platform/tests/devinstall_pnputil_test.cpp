// The driver-package tool's stand-in: `pnputil /e` lists a staged package in the layout the
// Windows tool prints (a title line, a blank line, then per package five labelled lines whose
// values start in column 29, and a blank line), and lists it no more once
// SetupUninstallOEMInf has removed it.
#include <string>

#include "kelo_process.h"
#include "test_driver_package.h"
#include "usb_printer_fixture.h"
#include "windows_process.h"

namespace {

using kelo::testing::KeloResult;
using kelo::testing::KeloRun;

class Pnputil : public kelo::testing::UsbPrinterTest {
 protected:
  KeloResult Run(const std::vector<std::string>& args) { return KeloRun(PNPUTIL_PROGRAM, args, root(), root()); }
};

TEST_F(Pnputil, ListsAStagedPackageUntilItIsRemoved) {
  kelo::testing::FakeUsbPrinter printer(Endpoint("p1"), 0x11);
  Register({1, "Veltrane RZ T300", "VRZ0001", 0x4B45, 0x0300, nullptr, "USBPRINT\\VeltraneRZ_T3007C41"}, Endpoint("p1"));
  kelo::testing::TestPackage package;
  package.provider = "Veltrane";
  const std::string inf = kelo::testing::TestPackageWrite(package, "C:\\pkg");
  BOOL reboot = FALSE;
  ASSERT_TRUE(UpdateDriverForPlugAndPlayDevicesA(nullptr, "USBPRINT\\VeltraneRZ_T3007C41", inf.c_str(), INSTALLFLAG_FORCE, &reboot))
      << std::hex << GetLastError();

  const KeloResult listed = Run({"/e"});
  EXPECT_EQ(listed.exitCode, 0);
  EXPECT_EQ(listed.out,
            "PnP Utility\n"
            "\n"
            "Published name :            oem0.inf\n"
            "Driver package provider :   Veltrane\n"
            "Class :                     Printers\n"
            "Driver date and version :   04/17/2018 6.4.3790.2\n"
            "Signer name :               (not digitally signed)\n"
            "\n");

  ASSERT_TRUE(SetupUninstallOEMInfA("oem0.inf", SUOI_FORCEDELETE, nullptr)) << std::hex << GetLastError();
  const KeloResult after = Run({"-e"});
  EXPECT_EQ(after.exitCode, 0);
  EXPECT_EQ(after.out, "PnP Utility\n\n");
}

// The removal tools start it by its system-folder path, or by name through the search path, with
// its output on a pipe.
TEST_F(Pnputil, CreateProcessFindsItInTheSystemFolder) {
  for (const char* commandLine : {"C:\\Windows\\System32\\pnputil.exe /e", "pnputil /e", "\"PNPUTIL.EXE\" -e"}) {
    const kelo::testing::WindowsRun run = kelo::testing::RunWindowsProgram(commandLine);
    ASSERT_TRUE(run.started) << commandLine << ": error " << run.startError;
    EXPECT_EQ(run.exitCode, 0u) << commandLine;
    EXPECT_EQ(run.out, "PnP Utility\n\n") << commandLine;
  }
}

TEST_F(Pnputil, AnUnknownOptionGetsTheUsageAndFails) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"/x"}, {"/e", "/e"}, {"e"}}) {
    const KeloResult refused = Run(args);
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.out.find("Usage:"), std::string::npos) << refused.out;
  }
}

}  // namespace
