// How a started program receives its command line: the runtime's splitting rules, seen in
// the argv of a real child process.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "kelo_test_support.h"
#include "windows_process.h"

namespace {

using kelo::testing::RunWindowsProgram;
using kelo::testing::WindowsPathOfHost;

class ProcessCommandLineTest : public kelo::testing::MachineTest {};

// The "arg=" lines of the helper's description.
std::vector<std::string> ArgumentsIn(const std::string& description) {
  std::vector<std::string> arguments;
  std::istringstream lines(description);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("arg=")) arguments.push_back(line.substr(4));
  }
  return arguments;
}

TEST_F(ProcessCommandLineTest, ArgumentsSplitAsTheWindowsRuntimeSplitsThem) {
  const struct {
    const char* tail;  // after "helper describe "
    std::vector<std::string> expected;
  } cases[] = {
      {"a b c", {"a", "b", "c"}},
      {"a\tb", {"a", "b"}},
      {"\"a\tb\"", {"a\tb"}},
      {"  lead \t trail  ", {"lead", "trail"}},
      {R"("a b" c)", {"a b", "c"}},
      {R"(x"y z"w)", {"xy zw"}},
      {R"("open to the end)", {"open to the end"}},
      // Backslashes are plain unless they come before a quote.
      {R"(a\\b c\d \\server\share)", {R"(a\\b)", R"(c\d)", R"(\\server\share)"}},
      {R"(end\)", {R"(end\)"}},
      // 2n+1 backslashes and a quote: n backslashes and a literal quote.
      {R"(a\"b)", {R"(a"b)"}},
      {R"(a\\\"b)", {R"(a\"b)"}},
      // 2n backslashes and a quote: n backslashes, and the quote opens or closes.
      {R"(a\\"b c")", {R"(a\b c)"}},
      {R"(a\\\\"b")", {R"(a\\b)"}},
      {R"("C:\Program Files\x\\" next)", {R"(C:\Program Files\x\)", "next"}},
      // Empty quoted arguments are arguments; "" inside quotes is a quote.
      {R"("" x "")", {"", "x", ""}},
      {R"("a""b" c)", {R"(a"b)", "c"}},
      {R"("say ""hi""")", {R"(say "hi")"}},
  };
  const std::string helper = "\"" + WindowsPathOfHost(KELO_PROCESS_HELPER) + ".exe\" describe ";
  for (const auto& c : cases) {
    const auto run = RunWindowsProgram(helper + c.tail);
    ASSERT_TRUE(run.started) << run.startError;
    EXPECT_EQ(run.exitCode, 0u) << c.tail;
    EXPECT_EQ(ArgumentsIn(run.out), c.expected) << c.tail;
  }
}

TEST_F(ProcessCommandLineTest, TheProgramNameMayBeQuotedOrBare) {
  const std::string program = WindowsPathOfHost(KELO_PROCESS_HELPER);
  for (const std::string& line : {program + " describe one", "\"" + program + "\" describe one", "\"" + program + "\"\tdescribe one"}) {
    const auto run = RunWindowsProgram(line);
    ASSERT_TRUE(run.started) << line;
    EXPECT_EQ(ArgumentsIn(run.out), std::vector<std::string>{"one"}) << line;
  }
}

TEST_F(ProcessCommandLineTest, AnApplicationNameRunsWhateverTheCommandLineNames) {
  const std::string application = WindowsPathOfHost(KELO_PROCESS_HELPER);
  const auto run = RunWindowsProgram("other.exe describe \"two words\"", "", nullptr, application.c_str());
  ASSERT_TRUE(run.started) << run.startError;
  EXPECT_EQ(ArgumentsIn(run.out), std::vector<std::string>{"two words"});
}

}  // namespace
