// The kelo program as a user runs it: help, usage errors, and a virtual printer in the
// foreground driven through `kelo sim ctl` until SIGTERM.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kelo_process.h"
#include "sim_fixture.h"

namespace kelo::cli {
namespace {

class KeloProgram : public kelo::testing::MachineTest {
 protected:
  using Result = kelo::testing::KeloResult;

  // Starts kelo with `args`, its output going to files named `name` in this test's root.
  pid_t Spawn(const std::vector<std::string>& args, const std::string& name) {
    // KeloSpawn returns without waiting for the program, so its output is only read back later
    // from the two files: the sim test reads ErrPath("printer") after KeloStop to find "stopping".
    const pid_t pid = kelo::testing::KeloSpawn(KELO_PROGRAM, args, OutPath(name), ErrPath(name));
    // EXPECT rather than ASSERT, since an ASSERT cannot return a value here; callers that need the
    // process check the pid again, as the sim test does with ASSERT_GT.
    EXPECT_GT(pid, 0);
    return pid;
  }

  // Runs kelo to completion in this test's root. The default name "run" is shared by every call
  // that gives none, and the ctl lambda below passes "ctl" for all its requests.
  Result Run(const std::vector<std::string>& args, const std::string& name = "run") {
    return kelo::testing::KeloRun(KELO_PROGRAM, args, root(), "", name);
  }

  // Both paths sit in this test's root and differ only in suffix, so one spawned program's output
  // and error streams never share a file.
  std::string OutPath(const std::string& name) const { return root() + "/" + name + ".out"; }
  std::string ErrPath(const std::string& name) const { return root() + "/" + name + ".err"; }
};

TEST_F(KeloProgram, HelpListsTheSubcommands) {
  Result help = Run({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  // One line a subcommand, "  NAME  summary", every summary starting in one column.
  std::istringstream lines(help.out.substr(help.out.find("subcommands:\n") + 13));
  std::set<size_t> summaryColumns;
  std::set<std::string> names;
  for (std::string line; std::getline(lines, line);) {
    ASSERT_TRUE(line.starts_with("  ")) << line;
    // A name ends at the first space after the two-space indent, e.g. "  sim  ..." gives "sim".
    const size_t nameEnd = line.find(' ', 2);
    ASSERT_NE(nameEnd, std::string::npos) << line;
    names.insert(line.substr(2, nameEnd - 2));
    // The first non-space after the name is where the summary starts; one value in the set means
    // every summary starts in the same column.
    summaryColumns.insert(line.find_first_not_of(' ', nameEnd));
  }
  EXPECT_EQ(summaryColumns.size(), 1u) << help.out;
  for (const char* name : {"sim", "spooler", "status", "firmware-update"}) EXPECT_TRUE(names.contains(name)) << name;

  // Usage errors exit with 2: no subcommand at all, or one that is not known, whose name is
  // repeated in the message.
  EXPECT_EQ(Run({}).exitCode, 2);
  Result unknown = Run({"spool"});
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_NE(unknown.err.find("unknown subcommand 'spool'"), std::string::npos) << unknown.err;
}

TEST_F(KeloProgram, SimHelpDocumentsEveryOptionAndRequest) {
  Result help = Run({"sim", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  // Each text must appear in `kelo sim --help`: its options, and the ctl requests it also
  // documents.
  for (const char* text : {"--socket PATH", "--out DIR", "--control PATH", "--speed", "--memory", "--page-limit", "--max-width",
                           "--max-height", "--dpi", "--roll", "--ink", "--io-timeout", "--manual-clock", "--quiet", "kelo sim ctl",
                           "set cover open|closed", "fault next N KIND [VALUE]", "clock advance MS", "short-write"}) {
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
  }
  // `kelo sim ctl --help` is the control channel's own usage, with every request.
  Result ctlHelp = Run({"sim", "ctl", "--help"});
  // The ctl usage has its own list, including "fault clear", "set page-limit PAGES" and "bad-echo
  // [CMD]", which the sim help above is not checked for.
  EXPECT_EQ(ctlHelp.exitCode, 0);
  for (const char* text : {"--control PATH", "status", "set cover open|closed", "set page-limit PAGES", "fault next N KIND [VALUE]",
                           "fault clear", "clock advance MS", "short-write", "bad-echo [CMD]"}) {
    EXPECT_NE(ctlHelp.out.find(text), std::string::npos) << text;
  }
}

TEST_F(KeloProgram, SimRefusesBadCommandLines) {
  // Each line is one usage fault: no socket, no output directory, speed 0, a memory size with a
  // bad suffix, ink 101, an unknown colour, a repeated --socket, a stray word, --socket without a
  // value, ctl without --control, and ctl without a request.
  const std::vector<std::vector<std::string>> cases = {
      {"sim"},
      {"sim", "--socket", root() + "/s"},
      {"sim", "--socket", root() + "/s", "--out", root() + "/o", "--speed", "0"},
      {"sim", "--socket", root() + "/s", "--out", root() + "/o", "--memory", "12X"},
      {"sim", "--socket", root() + "/s", "--out", root() + "/o", "--ink", "101"},
      {"sim", "--socket", root() + "/s", "--out", root() + "/o", "--colour", "red"},
      {"sim", "--socket", root() + "/s", "--out", root() + "/o", "--socket", root() + "/t"},
      {"sim", "--socket", root() + "/s", "--out", root() + "/o", "stray"},
      {"sim", "--socket"},
      {"sim", "ctl", "status"},
      {"sim", "ctl", "--control", root() + "/c"},
  };
  for (const auto& args : cases) {
    Result result = Run(args);
    EXPECT_EQ(result.exitCode, 2) << args.size() << " " << result.err;
    EXPECT_FALSE(result.err.empty());
  }
  // A well-formed request to a control socket nobody serves exits with 1 rather than 2, keeping
  // failures apart from usage errors.
  Result noPrinter = Run({"sim", "ctl", "--control", root() + "/none", "status"});
  EXPECT_EQ(noPrinter.exitCode, 1);
}

TEST_F(KeloProgram, SimRunsUntilSigtermAndIsDrivenThroughCtl) {
  std::string socket = root() + "/printer.sock";
  std::string control = root() + "/control.sock";
  std::string out = root() + "/pages";
  // With --manual-clock the printer's time moves only through `clock advance`, so the page printed
  // below depends on the ctl request and not on how long the test takes.
  pid_t printer = Spawn(
      {"sim", "--socket", socket, "--out", out, "--control", control, "--manual-clock", "--speed", "60", "--memory", "2M"}, "printer");
  ASSERT_GT(printer, 0);
  auto ctl = [&](std::vector<std::string> request) {
    std::vector<std::string> args = {"sim", "ctl", "--control", control};
    args.insert(args.end(), request.begin(), request.end());
    return Run(args, "ctl");
  };

  Result status;
  // The printer needs time to create its control socket, so status is polled; the assignment
  // inside the condition keeps the last answer for the checks below.
  ASSERT_TRUE(kelo::testing::WaitForCondition([&] { return (status = ctl({"status"})).exitCode == 0; })) << "the printer did not come up";
  EXPECT_NE(status.out.find("print_status 4\n"), std::string::npos) << status.out;
  // "--memory 2M" is reported in bytes: 2 x 1024 x 1024 = 2097152.
  EXPECT_NE(status.out.find("memory 2097152\n"), std::string::npos) << status.out;

  sim::testing::HostClient host(socket);
  ASSERT_TRUE(host.SendPage(sim::PageHeaderMake(4, 4), sim::testing::PageData(4, 4)));
  // The status exchange comes after the page on the same connection, so the printer has answered
  // behind the page before the clock is advanced.
  ASSERT_TRUE(host.Status());
  EXPECT_EQ(ctl({"clock", "advance", "1000"}).exitCode, 0);
  EXPECT_NE(ctl({"status"}).out.find("pages_printed 1\n"), std::string::npos);
  // "ajar" is neither open nor closed; the request is refused with exit 1.
  EXPECT_EQ(ctl({"set", "cover", "ajar"}).exitCode, 1);
  host.Close();

  // KeloStop ends the foreground printer, which must exit with 0, log "stopping" on its error
  // stream, and remove both sockets it created.
  EXPECT_EQ(kelo::testing::KeloStop(printer), 0);
  EXPECT_NE(kelo::testing::ReadHostFile(ErrPath("printer")).find("stopping"), std::string::npos);
  // Pages are numbered from 1 in four digits, each kept as the raw page and as a PNG.
  EXPECT_TRUE(std::filesystem::exists(out + "/page-0001.bin"));
  EXPECT_TRUE(std::filesystem::exists(out + "/page-0001.png"));
  EXPECT_FALSE(std::filesystem::exists(socket));
  EXPECT_FALSE(std::filesystem::exists(control));
}

}  // namespace
}  // namespace kelo::cli
