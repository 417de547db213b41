// The spooler's commands as a user runs them: `kelo driver add`, `kelo printer`, `kelo job`
// and `kelo spooler` running a job through a language monitor until SIGTERM.
#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "kelo_test_support.h"
#include "win32.h"

extern char** environ;

namespace {

bool WaitUntil(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

class SpoolCommands : public kelo::testing::MachineTest {
 protected:
  struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
  };

  pid_t Spawn(std::vector<std::string> args, const std::string& name) {
    std::string program = KELO_PROGRAM;
    std::vector<char*> argv = {program.data()};
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (root() + "/" + name + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (root() + "/" + name + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(failed, 0);
    return failed == 0 ? pid : -1;
  }

  // Its exit code, within the wait limit; -1 when it did not end.
  static int Wait(pid_t pid) {
    int status = 0;
    if (pid < 0 || !WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; })) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  Result Run(const std::vector<std::string>& args) {
    Result result;
    result.exitCode = Wait(Spawn(args, "run"));
    result.out = kelo::testing::ReadHostFile(root() + "/run.out");
    result.err = kelo::testing::ReadHostFile(root() + "/run.err");
    return result;
  }

  // Installs the spooler tests' driver and monitor through `kelo driver add`.
  void DriverInstall() {
    std::ofstream(root() + "/testdrv.dll") << "render driver";
    std::ofstream(root() + "/model.dat") << "model data";
    const Result added = Run({"driver", "add", "--name", "Test Driver", "--driver-file", root() + "/testdrv.dll", "--config-file",
                              KELO_SPOOL_TEST_CONFIG, "--data-file", root() + "/model.dat", "--monitor", "Test Mon",
                              "--monitor-library", KELO_SPOOL_TEST_MONITOR});
    ASSERT_EQ(added.exitCode, 0) << added.err;
  }

  std::vector<std::string> MonitorLog() const {
    std::istringstream text(kelo::testing::ReadHostFile(HostPath("C:\\testmon\\log.txt")));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }
  bool MonitorLogged(const std::string& line) const {
    const auto lines = MonitorLog();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  static DWORD JobSubmit(const std::u16string& printerName, const std::string& data, int pages) {
    std::u16string name = printerName;
    std::u16string document = u"Labels";
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, nullptr)) return 0;
    DOC_INFO_1W doc = {document.data(), nullptr, nullptr};
    const DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
    for (int page = 0; page < pages; ++page) StartPagePrinter(printer);
    DWORD written = 0;
    WritePrinter(printer, const_cast<char*>(data.data()), static_cast<DWORD>(data.size()), &written);
    const BOOL ended = EndDocPrinter(printer);
    ClosePrinter(printer);
    return ended ? job : 0;
  }
};

TEST_F(SpoolCommands, DriverPrinterAndTheirListingAsAnAdministratorUsesThem) {
  DriverInstall();
  // The files went where a driver package puts them, under their Windows names.
  EXPECT_TRUE(std::filesystem::exists(HostPath("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\spool_test_config.so")));
  EXPECT_TRUE(std::filesystem::exists(HostPath("C:\\Windows\\System32\\spool_test_monitor.so")));

  ASSERT_EQ(Run({"printer", "add", "Shop Label", "--driver", "Test Driver", "--port", "USB001"}).exitCode, 0);
  const Result again = Run({"printer", "add", "Shop Label", "--driver", "Test Driver", "--port", "USB002"});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.err.find("a printer of that name exists (error 1802)"), std::string::npos) << again.err;
  const Result noDriver = Run({"printer", "add", "Other", "--driver", "Nothing", "--port", "USB002"});
  EXPECT_EQ(noDriver.exitCode, 1);
  EXPECT_NE(noDriver.err.find("no driver of that name"), std::string::npos) << noDriver.err;
  EXPECT_EQ(Run({"printer", "add", "Other", "--port", "USB002"}).exitCode, 2);

  EXPECT_EQ(Run({"printer", "list"}).out, "Shop Label\tTest Driver\tUSB001\t0\t00000000\n");

  // The driver's configuration library initialised the printer when it was added.
  std::u16string name = u"Shop Label", model = u"Model";
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
  char16_t value[32] = {};
  DWORD type = 0;
  DWORD needed = 0;
  EXPECT_EQ(GetPrinterDataW(printer, model.data(), &type, reinterpret_cast<LPBYTE>(value), sizeof value, &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(std::u16string(value), u"Test Model");
  ClosePrinter(printer);

  EXPECT_EQ(Run({"printer", "remove", "Shop Label"}).exitCode, 0);
  EXPECT_EQ(Run({"printer", "list"}).out, "");
  EXPECT_EQ(Run({"printer", "remove", "Shop Label"}).exitCode, 1);
  EXPECT_EQ(Run({"driver", "add", "--name", "Half"}).exitCode, 2);
}

TEST_F(SpoolCommands, TheSpoolerAndJobCommandsRefuseWhatTheyCannotUse) {
  struct Case {
    std::vector<std::string> args;
    const char* said;
  };
  const Case cases[] = {
      {{"spooler", "--retry-delay", "soon"}, "--retry-delay must be 0 to 86400"},
      {{"spooler", "--retry-delay", "86401"}, "--retry-delay must be 0 to 86400"},
      {{"spooler", "--retries", "-1"}, "--retries must be 0 to 1000"},
      {{"spooler", "now"}, "it takes no arguments"},
      {{"job", "resume"}, "resume needs exactly one ID"},
      {{"job", "resume", "x1"}, "ID must be a job number"},
  };
  for (const auto& c : cases) {
    const Result result = Run(c.args);
    EXPECT_EQ(result.exitCode, 2) << c.said;
    EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
  }
}

TEST_F(SpoolCommands, TheSpoolerPrintsAndTheJobCommandsFollowAndCancel) {
  DriverInstall();
  ASSERT_EQ(Run({"printer", "add", "Shop Label", "--driver", "Test Driver", "--port", "USB001", "--keep-printed"}).exitCode, 0);
  const pid_t spooler = Spawn({"spooler"}, "spooler");
  ASSERT_GT(spooler, 0);

  const DWORD printed = JobSubmit(u"Shop Label", std::string(5000, 'p'), 2);
  ASSERT_NE(printed, 0u);
  const std::string printedLine = std::to_string(printed) + "\tShop Label\tprinted\t2/2\tLabels\tPrinted by testmon\n";
  EXPECT_TRUE(WaitUntil([&] { return Run({"job", "list"}).out == printedLine; })) << Run({"job", "list"}).out;

  std::filesystem::create_directories(HostPath("C:\\testmon"));
  std::ofstream(HostPath("C:\\testmon\\hold")) << "on";
  const DWORD held = JobSubmit(u"Shop Label", std::string(5000, 'h'), 1);
  ASSERT_NE(held, 0u);
  ASSERT_TRUE(WaitUntil([&] { return MonitorLogged("start " + std::to_string(held)); }));
  EXPECT_NE(Run({"job", "list", "Shop Label"}).out.find(std::to_string(held) + "\tShop Label\tprinting\t0/1\tLabels\t\n"),
            std::string::npos);
  ASSERT_EQ(Run({"job", "cancel", std::to_string(held)}).exitCode, 0);
  EXPECT_TRUE(WaitUntil([&] { return MonitorLogged("deleting " + std::to_string(held)); }));
  EXPECT_TRUE(WaitUntil([&] { return Run({"job", "list"}).out == printedLine; }));
  const Result missing = Run({"job", "cancel", "99999"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("there is no job 99999"), std::string::npos);
  const Result notThere = Run({"job", "resume", "99999"});
  EXPECT_EQ(notThere.exitCode, 1);
  EXPECT_NE(notThere.err.find("there is no job 99999"), std::string::npos);

  const Result second = Run({"spooler"});
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_NE(second.err.find("already runs"), std::string::npos) << second.err;

  kill(spooler, SIGTERM);
  EXPECT_EQ(Wait(spooler), 0);
  EXPECT_NE(kelo::testing::ReadHostFile(root() + "/spooler.err").find("stopping"), std::string::npos);
  const auto log = MonitorLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "shutdown");
}

}  // namespace
