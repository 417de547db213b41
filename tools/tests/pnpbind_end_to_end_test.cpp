// pnpbind as the installer runs it: one argument, the INF of the driver package copied onto the
// machine, and nothing but the exit code as result (0 not bound, 1 bound, 2 bound with a
// restart needed).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "end_to_end_fixture.h"

namespace {

using kelo::testing::KeloResult;
using kelo::testing::KeloRun;

// This is where the installer copies the package; SetUp copies the built package here inside the
// test's host root.
constexpr char kMachineInf[] = "C:\\Setup\\keloprn_x64\\keloprn.inf";
// This queue name appears in the printer list only once the model's driver has been bound.
constexpr char kModelQueue[] = "RZ-T300";

class PnpbindEndToEnd : public kelo::testing::EndToEndTest {
 protected:
  PnpbindEndToEnd() : EndToEndTest({KELO_PROGRAM, "", "", "", "", {}}) {}

  void SetUp() override {
    EndToEndTest::SetUp();
    std::filesystem::create_directories(HostPath("c:\\temp"));
    SettingsFilesRemove();
    // The installer runs the tool on the package it copied to the machine.
    std::filesystem::create_directories(HostPath("C:\\Setup"));
    // The recursive copy brings the INF together with every other file of the package folder.
    std::filesystem::copy(KELO_PACKAGE_FOLDER, HostPath("C:\\Setup\\keloprn_x64"), std::filesystem::copy_options::recursive);
  }

  // Each run must write nothing to stdout or stderr; only the exit code is returned.
  int Bind(const std::vector<std::string>& args) {
    const KeloResult run = KeloRun(PNPBIND_PROGRAM, args, root(), root(), "pnpbind");
    EXPECT_EQ(run.out + run.err, "") << "the tool shows nothing";
    return run.exitCode;
  }

  // The package shows up as oem0.inf in the INF folder once it is staged, the same published name
  // that pnputil /e reports below.
  bool PackageStaged() { return std::filesystem::exists(HostPath("C:\\Windows\\INF\\oem0.inf")); }
  bool ModelQueueListed() { return Kelo({"printer", "list"}).out.find(kModelQueue) != std::string::npos; }
};

TEST_F(PnpbindEndToEnd, AnyOtherNumberOfArgumentsChangesNothing) {
  PrinterStart(1, root() + "/printed");
  // Both no arguments and two arguments fail the argc == 2 check, so the tool returns 0 before it
  // loads newdev.dll.
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {kMachineInf, kMachineInf}}) {
    EXPECT_EQ(Bind(args), 0) << args.size() << " arguments";
  }
  // A printer is attached here, so nothing is bound only because the arguments were refused.
  EXPECT_FALSE(PackageStaged());
  EXPECT_FALSE(ModelQueueListed());
}

TEST_F(PnpbindEndToEnd, WithoutAPrinterOfTheModelNothingIsBound) {
  // With no device matching the hardware id, UpdateDriverForPlugAndPlayDevices fails and the tool
  // exits with 0.
  EXPECT_EQ(Bind({kMachineInf}), 0);
  EXPECT_FALSE(PackageStaged());
  EXPECT_FALSE(ModelQueueListed());
}

TEST_F(PnpbindEndToEnd, TheAttachedPrinterGetsAQueueThatPrints) {
  const std::string printed = root() + "/printed";
  PrinterStart(1, printed, {"--speed", "60000"});
  ASSERT_EQ(Bind({kMachineInf}), 1);

  const KeloResult listed = Kelo({"printer", "list"});
  EXPECT_NE(listed.out.find(kModelQueue), std::string::npos) << listed.out;
  // The queue sits on USB001, the port of the attached printer.
  EXPECT_NE(listed.out.find("USB001"), std::string::npos) << listed.out;
  const KeloResult store = KeloRun(PNPUTIL_PROGRAM, {"/e"}, root(), root(), "pnputil");
  EXPECT_NE(store.out.find("Published name :            oem0.inf\n"), std::string::npos) << store.out;
  EXPECT_NE(store.out.find("Driver date and version :   04/17/2018 6.4.3790.2\n"), std::string::npos) << store.out;

  // The spooler starts only after the binding, so the print goes through the queue the binding
  // created.
  SpoolerStart();
  const KeloResult print = Kelo({"print", "--printer", kModelQueue, KELO_SAMPLE_LABEL});
  ASSERT_EQ(print.exitCode, 0) << print.err;
  EXPECT_TRUE(kelo::testing::WaitForCondition([&] { return PrintedPages(printed).size() == 1; })) << print.out;
}

TEST_F(PnpbindEndToEnd, ALoadedFileReplacedAsksForARestart) {
  PrinterStart(1, root() + "/printed");
  ASSERT_EQ(Bind({kMachineInf}), 1);
  // This process now holds the installed language module, and the package brings another one.
  const std::string installed = HostPath("C:\\Windows\\System32\\zunareseng.so");
  const auto installedSize = std::filesystem::file_size(installed);
  HMODULE loaded = LoadLibraryA("C:\\Windows\\System32\\zunareseng.dll");
  ASSERT_NE(loaded, nullptr) << GetLastError();
  // Appending bytes makes the package's copy differ from the installed one, so the update has to
  // replace a file that is in use.
  std::ofstream(HostPath("C:\\Setup\\keloprn_x64\\zunareseng.so"), std::ios::binary | std::ios::app) << "newer";

  EXPECT_EQ(Bind({kMachineInf}), 2);
  // The installed file keeps its old size: the copy is deferred, which sets the restart flag and
  // gives exit code 2.
  EXPECT_EQ(std::filesystem::file_size(installed), installedSize) << "replaced at the next start, not now";
  FreeLibrary(loaded);
}

}  // namespace
