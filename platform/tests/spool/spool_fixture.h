// What the spooler tests share: a machine with the test driver installed (its language
// monitor, configuration library and files), printers on it, the helper process and the
// service process.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "driver_install.h"
#include "kelo_process.h"
#include "kelo_test_support.h"
#include "print_job.h"
#include "test_monitor_log.h"
#include "win32.h"

namespace kelo::testing {

inline constexpr char16_t kTestDriver[] = u"Test Driver";
inline constexpr char16_t kTestMonitor[] = u"Test Mon";
inline constexpr char16_t kInterfaceTestDriver[] = u"UI Test Driver";

// A child process running the helper; KELO_ROOT in the environment gives it the test's machine.
class HelperProcess {
 public:
  // `capture` is STDOUT_FILENO or STDERR_FILENO to collect that output, -1 for none.
  explicit HelperProcess(const std::vector<std::string>& arguments, int capture = -1) {
    static int helpers = 0;
    if (capture >= 0) outputPath_ = std::string(std::getenv("KELO_ROOT")) + "/helper-" + std::to_string(++helpers) + ".out";
    pid_ =
        KeloSpawn(KELO_SPOOL_HELPER, arguments, capture == STDOUT_FILENO ? outputPath_ : "", capture == STDERR_FILENO ? outputPath_ : "");
  }
  ~HelperProcess() {
    if (pid_ > 0) KeloStop(pid_, SIGKILL);
  }
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;

  // Its exit code once it ended, as KeloFinish gives it.
  int Finish() {
    const int code = KeloFinish(pid_);
    pid_ = -1;
    return code;
  }
  pid_t pid() const { return pid_; }
  void Send(int signal) const {
    if (pid_ > 0) kill(pid_, signal);
  }
  // What it wrote to the captured output so far.
  std::string Output() const { return outputPath_.empty() ? std::string() : ReadHostFile(outputPath_); }

 private:
  pid_t pid_ = -1;
  std::string outputPath_;
};

inline int HelperRun(const std::vector<std::string>& arguments) { return HelperProcess(arguments).Finish(); }

class SpoolTest : public MachineTest {
 protected:
  // Puts the test monitor in place and installs it and the test driver.
  void InstallTestDriver() {
    std::filesystem::create_directories(HostPath("C:\\Windows\\System32"));
    std::filesystem::copy_file(KELO_SPOOL_TEST_MONITOR, HostPath("C:\\Windows\\System32\\testmon.so"),
                               std::filesystem::copy_options::overwrite_existing);
    std::u16string monitorName = kTestMonitor, environment = u"Windows x64", library = u"testmon.dll";
    MONITOR_INFO_2W monitor = {monitorName.data(), environment.data(), library.data()};
    ASSERT_TRUE(AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&monitor))) << GetLastError();
    TestDriver driver;
    driver.name = kTestDriver;
    driver.driverFile = u"testdrv.dll";
    driver.dataFile = u"test.dat";
    driver.configLibrary = KELO_SPOOL_TEST_CONFIG;
    driver.monitorName = kTestMonitor;
    ASSERT_TRUE(TestDriverInstall(driver)) << GetLastError();
  }

  // After InstallTestDriver: the driver "UI Test Driver", the test driver with the test
  // interface driver (test_ui.cpp) as its configuration file.
  void InstallInterfaceDriver() {
    TestDriver driver;
    driver.name = kInterfaceTestDriver;
    driver.driverFile = u"testdrv.dll";
    driver.dataFile = u"test.dat";
    driver.configFile = u"testui.dll";
    driver.configLibrary = KELO_SPOOL_TEST_UI;
    driver.monitorName = kTestMonitor;
    ASSERT_TRUE(TestDriverInstall(driver)) << GetLastError();
  }

  // Adds a printer of the test driver; returns its handle with full access, or null.
  static HANDLE PrinterAdd(std::u16string name, std::u16string port = u"USB001", DWORD attributes = 0,
                           std::u16string driver = kTestDriver) {
    return TestQueueAdd(std::move(name), std::move(port), std::move(driver), attributes);
  }

  static HANDLE PrinterOpen(std::u16string name, ACCESS_MASK access) {
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, access};
    HANDLE handle = nullptr;
    return OpenPrinterW(name.data(), &handle, &defaults) ? handle : nullptr;
  }

  // The lines the test monitor logged so far.
  std::vector<std::string> MonitorLog() const { return TestMonitorLog(HostPath("C:\\testmon\\log.txt")); }
  bool MonitorLogged(const std::string& line) const { return TestMonitorLogged(HostPath("C:\\testmon\\log.txt"), line); }
  void MonitorFlag(const std::string& name, bool on) const {
    std::filesystem::create_directories(HostPath("C:\\testmon"));
    if (on) std::ofstream(HostPath("C:\\testmon\\" + name)) << "on";
    else std::filesystem::remove(HostPath("C:\\testmon\\" + name));
  }
};

// A machine with the test driver installed and one printer of it, "Label Printer" on USB001.
class SpoolPrinterTest : public SpoolTest {
 protected:
  void SetUp() override {
    SpoolTest::SetUp();
    InstallTestDriver();
    printer_ = PrinterAdd(u"Label Printer", u"USB001", PrinterAttributes());
    ASSERT_NE(printer_, nullptr);
  }
  void TearDown() override {
    ClosePrinter(printer_);
    SpoolTest::TearDown();
  }
  virtual DWORD PrinterAttributes() const { return 0; }

  HANDLE printer_ = nullptr;
};

}  // namespace kelo::testing
