// `kelo driver install` with the driver package the build makes (keloprn_x64/keloprn.inf): with
// no printer attached it changes nothing and fails; with a virtual printer on USB port 1 it
// stages the package, makes the queue "RZ-T300" on USB001, and `kelo print` prints on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "end_to_end_fixture.h"

namespace {

using kelo::testing::KeloResult;

constexpr char kPackageInf[] = KELO_PACKAGE_FOLDER "/keloprn.inf";

class DriverInstallEndToEnd : public kelo::testing::EndToEndTest {
 protected:
  DriverInstallEndToEnd() : EndToEndTest({KELO_PROGRAM, "", "", "", "", {}}) {}

  void SetUp() override {
    EndToEndTest::SetUp();
    // Every merge of the machine applies the settings files: none at the start.
    std::filesystem::create_directories(HostPath("c:\\temp"));
    SettingsFilesRemove();
  }
};

TEST_F(DriverInstallEndToEnd, WithoutAPrinterNothingIsInstalled) {
  const KeloResult install = Kelo({"driver", "install", kPackageInf});
  EXPECT_EQ(install.exitCode, 1);
  EXPECT_NE(install.err.find("no printer of the package's models is attached (hardware id USBPRINT\\VeltraneRZ_T3007C41)"),
            std::string::npos)
      << install.err;
  EXPECT_FALSE(std::filesystem::exists(HostPath("C:\\Windows\\INF\\oem0.inf")));
  EXPECT_EQ(Kelo({"printer", "list"}).out.find("RZ-T300"), std::string::npos);
}

TEST_F(DriverInstallEndToEnd, ARefusedPackageIsNamedWithItsReason) {
  std::string text = kelo::testing::ReadHostFile(kPackageInf);
  const size_t at = text.find("Class=Printer");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 13, "Class=Net");
  const std::string broken = root() + "/broken.inf";
  std::ofstream(broken) << text;
  const KeloResult install = Kelo({"driver", "install", broken});
  EXPECT_EQ(install.exitCode, 1);
  EXPECT_EQ(install.err, "kelo driver: cannot read " + broken + ": broken.inf: the class is not Printer (error 0xE0000201)\n");
}

TEST_F(DriverInstallEndToEnd, TheInstalledQueuePrints) {
  const std::string printed = root() + "/printed";
  PrinterStart(1, printed, {"--speed", "60000"});
  const KeloResult install = Kelo({"driver", "install", kPackageInf});
  ASSERT_EQ(install.exitCode, 0) << install.err;
  EXPECT_EQ(install.out,
            "installed \"RZ-T300\" for the printers of hardware id USBPRINT\\VeltraneRZ_T3007C41\n"
            "queue \"RZ-T300\" on USB001\n"
            "no restart needed\n");
  // The files the removal tools delete are where they look for them (libraries as the host's .so).
  for (const char* file :
       {"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\keloui.so", "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\keloprn.so",
        "C:\\Windows\\System32\\keloext.so", "C:\\Windows\\System32\\kelomon.so", "C:\\Windows\\System32\\keloremon.so",
        "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\zuna_input.icc", "C:\\Windows\\INF\\oem0.inf"}) {
    EXPECT_TRUE(std::filesystem::exists(HostPath(file))) << file;
  }

  // Again: the same package, no second queue.
  const KeloResult again = Kelo({"driver", "install", kPackageInf});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.out.find("queue "), std::string::npos) << again.out;

  SpoolerStart();
  const KeloResult print = Kelo({"print", "--printer", "RZ-T300", KELO_SAMPLE_LABEL});
  ASSERT_EQ(print.exitCode, 0) << print.err;
  EXPECT_TRUE(kelo::testing::WaitForCondition([&] { return PrintedPages(printed).size() == 1; })) << print.out;
}

}  // namespace
