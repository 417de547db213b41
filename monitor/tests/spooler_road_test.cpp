// The whole road: the spooler service loads kelomon as the language monitor of the printer's
// driver, opens its port and runs a document through it, and `kelo sim --port 2` is the
// printer that consents to the document's start and end.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "monitor_test_support.h"

extern char** environ;

namespace {

using kelo::monitor::testing::WaitFor;

class SpoolerRoad : public kelo::testing::MachineTest {
 protected:
  void TearDown() override {
    for (pid_t pid : processes_) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    kelo::testing::MachineTest::TearDown();
  }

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
    EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }

  // Runs a kelo command to its end; its exit code, its output in `out`.
  int Run(const std::vector<std::string>& args, std::string* out = nullptr) {
    const pid_t pid = Spawn(args, "run");
    int status = 0;
    if (pid < 0 || !WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; })) return -1;
    if (out) *out = kelo::testing::ReadHostFile(root() + "/run.out");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string MonitorLog() const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(HostPath("C:\\temp"), error)) {
      if (entry.path().filename().string().starts_with("kelomon_")) return kelo::testing::ReadHostFile(entry.path().string());
    }
    return "";
  }

  std::vector<pid_t> processes_;
};

TEST_F(SpoolerRoad, TheServiceStartsAndEndsADocumentThroughKelomonWithThePrinter) {
  std::ofstream(root() + "/keloprn.dll") << "render driver";
  std::ofstream(root() + "/model.dat") << "model data";
  ASSERT_EQ(Run({"driver", "add", "--name", "RZ-T300", "--driver-file", root() + "/keloprn.dll", "--config-file", KELO_SPOOL_TEST_CONFIG,
                 "--data-file", root() + "/model.dat", "--monitor", "RZT300 Mon", "--monitor-library", KELOMON_LIBRARY}),
            0);
  ASSERT_EQ(Run({"printer", "add", "Shop Label", "--driver", "RZ-T300", "--port", "USB002"}), 0);

  const std::string control = root() + "/sim.control";
  const pid_t printer = Spawn({"sim", "--quiet", "--port", "2", "--out", root() + "/printed", "--control", control}, "sim");
  ASSERT_GT(printer, 0);
  processes_.push_back(printer);
  const auto documents = [&] {
    std::string status;
    if (Run({"sim", "ctl", "--control", control, "status"}, &status) != 0) return std::string();
    std::istringstream lines(status);
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("documents ")) return line.substr(10);
    }
    return std::string();
  };
  ASSERT_TRUE(WaitFor([&] { return documents() == "0"; }));

  const pid_t spooler = Spawn({"spooler"}, "spooler");
  ASSERT_GT(spooler, 0);
  processes_.push_back(spooler);

  // A document without data: started and ended on the printer, no page in between.
  std::u16string name = u"Shop Label", document = u"Empty";
  HANDLE queue = nullptr;
  ASSERT_TRUE(OpenPrinterW(name.data(), &queue, nullptr));
  DOC_INFO_1W doc = {document.data(), nullptr, nullptr};
  const DWORD job = StartDocPrinterW(queue, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(job, 0u);
  ASSERT_TRUE(EndDocPrinter(queue));
  ClosePrinter(queue);

  EXPECT_TRUE(WaitFor([&] { return MonitorLog().find("-MyEndDocPort") != std::string::npos; })) << MonitorLog();
  EXPECT_EQ(documents(), "1");
  const std::string log = MonitorLog();
  for (const char* text : {"]InitializePrinttMonitor2 Mon New:", "]MyOpenPortEx:USB002 pfnOpen Ret:1\n", "]MyStartDocPort\n",
                           "]MyStartDocPort pfnStart Ret:1\n", "]Start Doc:Shop Label Port:USB002\n", "Cmd:00000007 pLen:00000030",
                           "](sd)SetPrinter Ret:1 L:", "]MyEndDocPort\n", "]EndDocPort Ret:1 Err:", "]SetJob Ret:1 Err:",
                           "](ed)SetPrinter Ret:1 L:", "Cmd:00000008 pLen:00000030", "]-MyEndDocPort\n"}) {
    EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
  }

  kill(spooler, SIGTERM);
  int status = 0;
  EXPECT_TRUE(WaitFor([&] { return waitpid(spooler, &status, WNOHANG) == spooler; }));
  processes_.erase(processes_.end() - 1);
  EXPECT_NE(MonitorLog().find("]MyShutdown\n"), std::string::npos) << MonitorLog();
}

}  // namespace
