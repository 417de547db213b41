// What the spooler tests share: a machine with the test driver installed (its language
// monitor, configuration library and files), printers on it, the helper process and the
// service process.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kelo_test_support.h"
#include "win32.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kelo::testing {

inline constexpr char16_t kTestDriver[] = u"Test Driver";
inline constexpr char16_t kTestMonitor[] = u"Test Mon";
inline constexpr char16_t kInterfaceTestDriver[] = u"UI Test Driver";
inline constexpr auto kWaitLimit = std::chrono::seconds(20);

// Waits for a condition that must come true, polling; false when it did not in time.
inline bool WaitUntil(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// A child process running the helper; KELO_ROOT in the environment gives it the test's machine.
class HelperProcess {
 public:
  // `capture` is STDOUT_FILENO or STDERR_FILENO to collect that output, -1 for none.
  explicit HelperProcess(const std::vector<std::string>& arguments, int capture = -1) {
    std::vector<std::string> words{KELO_SPOOL_HELPER};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeFds[2] = {-1, -1};
    if (capture >= 0 && pipe(pipeFds) == 0) {
      posix_spawn_file_actions_adddup2(&actions, pipeFds[1], capture);
      posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    }
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (pipeFds[1] >= 0) close(pipeFds[1]);
    output_ = pipeFds[0];
    if (output_ >= 0) fcntl(output_, F_SETFL, O_NONBLOCK);
  }
  ~HelperProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) close(output_);
  }
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;

  // Its exit code once it ended (within the wait limit), else -1.
  int Finish() {
    if (pid_ <= 0) return -1;
    int status = 0;
    const bool ended = WaitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; });
    if (!ended) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void Send(int signal) const {
    if (pid_ > 0) kill(pid_, signal);
  }
  // What it wrote to the captured output so far.
  const std::string& Output() {
    char chunk[256];
    ssize_t got;
    while (output_ >= 0 && (got = read(output_, chunk, sizeof chunk)) > 0) outputText_.append(chunk, static_cast<size_t>(got));
    return outputText_;
  }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::string outputText_;
};

inline int HelperRun(const std::vector<std::string>& arguments) { return HelperProcess(arguments).Finish(); }

class SpoolTest : public MachineTest {
 protected:
  // Puts the fixture libraries and driver files in place and installs monitor and driver.
  void InstallTestDriver() {
    namespace fs = std::filesystem;
    const std::string driverFolder = HostPath("C:\\Windows\\System32\\spool\\drivers\\x64\\3");
    fs::create_directories(driverFolder);
    fs::copy_file(KELO_SPOOL_TEST_MONITOR, HostPath("C:\\Windows\\System32\\testmon.so"), fs::copy_options::overwrite_existing);
    fs::copy_file(KELO_SPOOL_TEST_CONFIG, driverFolder + "/testcfg.so", fs::copy_options::overwrite_existing);
    std::ofstream(driverFolder + "/testdrv.dll") << "render driver";
    std::ofstream(driverFolder + "/test.dat") << "model data";

    std::u16string monitorName = kTestMonitor, environment = u"Windows x64", library = u"testmon.dll";
    MONITOR_INFO_2W monitor = {monitorName.data(), environment.data(), library.data()};
    ASSERT_TRUE(AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&monitor))) << GetLastError();
    std::u16string name = kTestDriver, driverFile = u"testdrv.dll", dataFile = u"test.dat", configFile = u"testcfg.dll";
    DRIVER_INFO_3W driver{};
    driver.cVersion = 3;
    driver.pName = name.data();
    driver.pEnvironment = environment.data();
    driver.pDriverPath = driverFile.data();
    driver.pDataFile = dataFile.data();
    driver.pConfigFile = configFile.data();
    driver.pMonitorName = monitorName.data();
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver))) << GetLastError();
  }

  // After InstallTestDriver: the driver "UI Test Driver", the test driver with the test
  // interface driver (test_ui.cpp) as its configuration file.
  void InstallInterfaceDriver() {
    namespace fs = std::filesystem;
    fs::copy_file(KELO_SPOOL_TEST_UI, HostPath("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\testui.so"),
                  fs::copy_options::overwrite_existing);
    std::u16string name = kInterfaceTestDriver, environment = u"Windows x64", driverFile = u"testdrv.dll", dataFile = u"test.dat",
                   configFile = u"testui.dll", monitorName = kTestMonitor;
    DRIVER_INFO_3W driver{};
    driver.cVersion = 3;
    driver.pName = name.data();
    driver.pEnvironment = environment.data();
    driver.pDriverPath = driverFile.data();
    driver.pDataFile = dataFile.data();
    driver.pConfigFile = configFile.data();
    driver.pMonitorName = monitorName.data();
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver))) << GetLastError();
  }

  // Adds a printer of the test driver; returns its handle with full access, or null.
  static HANDLE PrinterAdd(std::u16string name, std::u16string port = u"USB001", DWORD attributes = 0,
                           std::u16string driver = kTestDriver) {
    PRINTER_INFO_2W info{};
    info.pPrinterName = name.data();
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    info.Attributes = attributes;
    return AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  }

  static HANDLE PrinterOpen(std::u16string name, ACCESS_MASK access) {
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, access};
    HANDLE handle = nullptr;
    return OpenPrinterW(name.data(), &handle, &defaults) ? handle : nullptr;
  }

  // Spools one job of `pages` pages through a handle; returns its id (0 on failure).
  static DWORD JobSubmit(HANDLE printer, const std::string& data, int pages = 1, std::u16string document = u"Test document") {
    DOC_INFO_1W doc = {document.data(), nullptr, nullptr};
    const DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
    if (job == 0) return 0;
    for (int page = 0; page < pages; ++page) StartPagePrinter(printer);
    DWORD written = 0;
    if (!WritePrinter(printer, const_cast<char*>(data.data()), static_cast<DWORD>(data.size()), &written)) return 0;
    return EndDocPrinter(printer) ? job : 0;
  }

  // The job's level-1 record, or nothing when GetJob fails.
  static std::optional<std::vector<BYTE>> JobGet(HANDLE printer, DWORD job) {
    DWORD needed = 0;
    if (GetJobW(printer, job, 1, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::nullopt;
    std::vector<BYTE> buffer(needed);
    if (!GetJobW(printer, job, 1, buffer.data(), needed, &needed)) return std::nullopt;
    return buffer;
  }
  static const JOB_INFO_1W& JobInfo(const std::vector<BYTE>& buffer) { return *reinterpret_cast<const JOB_INFO_1W*>(buffer.data()); }

  // The lines the test monitor logged so far.
  std::vector<std::string> MonitorLog() const {
    std::istringstream text(ReadHostFile(HostPath("C:\\testmon\\log.txt")));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }
  bool MonitorLogged(const std::string& line) const {
    const auto lines = MonitorLog();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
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
