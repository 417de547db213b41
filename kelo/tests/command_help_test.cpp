// kelo's usages and usage errors: every command and action of the tables the program runs
// answers --help with its own usage, and a mistake names the command and where its usage is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelo_process.h"
#include "kelo_test_support.h"
#include "maintenance_command_table.h"
#include "subcommand.h"

namespace kelo::cli {
namespace {

using kelo::testing::KeloResult;

// Runs the built kelo program as a separate process on the test machine and checks its exit code,
// stdout and stderr, so the tables checked are the ones the program really uses.
class CommandHelp : public kelo::testing::MachineTest {
 protected:
  KeloResult Kelo(const std::vector<std::string>& args) { return kelo::testing::KeloRun(KELO_PROGRAM, args, root()); }

  // `args` print `usage` on stdout, nothing on stderr, and end with 0.
  void ExpectUsage(const std::vector<std::string>& args, std::string_view usage) {
    const KeloResult result = Kelo(args);
    std::string line = "kelo";
    // The joined command line, such as "kelo printer --help", labels each failed expectation so
    // that a failure names the call.
    for (const std::string& arg : args) line += " " + arg;
    EXPECT_EQ(result.exitCode, 0) << line;
    EXPECT_EQ(result.out, usage) << line;
    EXPECT_EQ(result.err, "") << line;
  }
};

// The words that name a command, "printer add", from the usage's first line.
std::string UsageNames(std::string_view usage) {
  const std::string_view prefix = "usage: kelo ";
  // A usage without the prefix gives "", which cannot equal any non-empty command name, so the
  // check that uses it fails.
  if (!usage.starts_with(prefix)) return "";
  usage.remove_prefix(prefix.size());
  // Only the first word is kept: for "usage: kelo printer add NAME" the result is "printer". When
  // no space or newline follows, npos makes substr take the rest of the text.
  return std::string(usage.substr(0, usage.find_first_of(" \n")));
}

TEST_F(CommandHelp, EveryCommandAndActionAnswersHelpWithItsOwnUsage) {
  for (const Subcommand& command : SubcommandTable()) {
    const std::string name(command.name);
    // A subcommand's usage must open with its own name.
    EXPECT_EQ(UsageNames(command.usage), name) << command.usage;
    ExpectUsage({name, "--help"}, command.usage);
    // Each action is asked with both words before --help, so the subcommand must pass the request
    // on to the action rather than print its own usage.
    for (const Action& action : command.actions) {
      const std::string actionName(action.name);
      // The usage's first line names the command and the action.
      EXPECT_TRUE(std::string(action.usage).starts_with("usage: kelo " + name + " " + actionName + "\n") ||
                  std::string(action.usage).starts_with("usage: kelo " + name + " " + actionName + " "))
          << action.usage;
      ExpectUsage({name, actionName, "--help"}, action.usage);
    }
  }
  // The maintenance commands come from a table of their own and get the same checks as top-level
  // commands that have no actions.
  for (const MaintenanceCommand& command : MaintenanceCommandTable()) {
    const std::string name(command.name);
    EXPECT_EQ(UsageNames(command.usage), name) << command.usage;
    ExpectUsage({name, "--help"}, command.usage);
  }
}

TEST_F(CommandHelp, HelpIsAskedInEveryUsualWay) {
  const Subcommand* printer = nullptr;
  for (const Subcommand& command : SubcommandTable()) {
    if (command.name == "printer") printer = &command;
  }
  // ASSERT ends the test here, before the null pointer is dereferenced, if the table has no
  // "printer" entry.
  ASSERT_NE(printer, nullptr);
  ExpectUsage({"printer", "-h"}, printer->usage);
  ExpectUsage({"printer", "help"}, printer->usage);
  // After other words, as long as no "--" ended the options.
  ExpectUsage({"printer", "add", "Shop", "--driver", "D", "--help"}, printer->actions[0].usage);
  const KeloResult ended = Kelo({"printer", "add", "Shop", "--driver", "D", "--", "--help"});
  // After "--", "--help" is an ordinary word, so `add` gets an extra argument and fails with the
  // usage exit code 2 and no output.
  EXPECT_EQ(ended.exitCode, 2);
  EXPECT_EQ(ended.out, "");
}

TEST_F(CommandHelp, TheTopLevelListsEveryCommandAndTellsItsVersion) {
  const KeloResult help = Kelo({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  for (const Subcommand& command : SubcommandTable()) {
    // Each name is searched as an indented line start followed by a space, so "\n  print " cannot
    // match inside "\n  printer".
    EXPECT_NE(help.out.find("\n  " + std::string(command.name) + " "), std::string::npos) << command.name;
  }
  for (const MaintenanceCommand& command : MaintenanceCommandTable()) {
    EXPECT_NE(help.out.find("\n  " + std::string(command.name) + " "), std::string::npos) << command.name;
  }
  const KeloResult version = Kelo({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  // KELO_VERSION must expand to a string literal, because adjacent literals are joined at compile
  // time.
  EXPECT_EQ(version.out, "kelo " KELO_VERSION "\n");
}

TEST_F(CommandHelp, UsageErrorsNameTheCommandAndTheFix) {
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  // Each case gives the whole stderr text, so the form "kelo COMMAND: problem; see 'kelo COMMAND
  // --help'" is compared character for character.
  const Case cases[] = {
      {{"spool"}, "kelo: unknown subcommand 'spool'; see 'kelo --help'\n"},
      {{"printer", "rename"}, "kelo printer: unknown action 'rename'; see 'kelo printer --help'\n"},
      {{"printer", "add", "--driver", "D", "--port", "USB001"}, "kelo printer add: missing NAME; see 'kelo printer add --help'\n"},
      {{"printer", "add", "Shop", "--port", "USB001"}, "kelo printer add: missing --driver; see 'kelo printer add --help'\n"},
      {{"printer", "list", "all"}, "kelo printer list: takes no arguments; see 'kelo printer list --help'\n"},
      {{"driver", "add", "--driver-file", "x.so", "--data-file", "x.dat"},
       "kelo driver add: missing --name; see 'kelo driver add --help'\n"},
      {{"device", "add", "--port", "1000", "--node", "/dev/null"},
       "kelo device add: --port must be 1 to 999; see 'kelo device add --help'\n"},
      {{"job", "cancel"}, "kelo job cancel: missing ID; see 'kelo job cancel --help'\n"},
      {{"job", "resume", "x1"}, "kelo job resume: ID must be a job number; see 'kelo job resume --help'\n"},
      {{"settings", "show", "all"}, "kelo settings show: takes no arguments; see 'kelo settings show --help'\n"},
      {{"form", "add", "Shelf", "--width", "60"}, "kelo form add: missing --length; see 'kelo form add --help'\n"},
      {{"form", "add", "Shelf", "--width", "6O", "--length", "40"},
       "kelo form add: --width takes a number of millimetres; see 'kelo form add --help'\n"},
      {{"form", "delete"}, "kelo form delete: missing NAME; see 'kelo form delete --help'\n"},
      {{"form", "list", "all"}, "kelo form list: takes no arguments but --printer; see 'kelo form list --help'\n"},
      {{"spooler", "--retries", "1001"}, "kelo spooler: --retries must be 0 to 1000; see 'kelo spooler --help'\n"},
      {{"spooler", "now"}, "kelo spooler: it takes no arguments but start, stop or status; see 'kelo spooler --help'\n"},
      {{"spooler", "status", "all"}, "kelo spooler status: takes no arguments; see 'kelo spooler status --help'\n"},
      {{"print", "--copies", "0", "label.png"}, "kelo print: --copies takes a whole number from 1; see 'kelo print --help'\n"},
      {{"print"}, "kelo print: no file to print; see 'kelo print --help'\n"},
      {{"sim", "--out", "pages"}, "kelo sim: --port N or --socket PATH is required; see 'kelo sim --help'\n"},
      {{"sim", "ctl", "status"}, "kelo sim ctl: missing --control PATH; see 'kelo sim ctl --help'\n"},
      {{"cartridge", "in"}, "kelo cartridge: say on or off, not 'in'; see 'kelo cartridge --help'\n"},
      {{"clean", "now"}, "kelo clean: takes no arguments but --printer; see 'kelo clean --help'\n"},
      {{"eject", "--colour", "red"}, "kelo eject: unknown option --colour; see 'kelo eject --help'\n"},
      {{"driver", "add", "--name", "D", "--system-file"}, "kelo driver add: --system-file needs a value; see 'kelo driver add --help'\n"},
      {{"properties", "--apply", "--cancel"}, "kelo properties: --apply and --cancel exclude each other; see 'kelo properties --help'\n"},
      {{"properties", "--device", "--apply", "--defaults"},
       "kelo properties: --defaults goes with --apply on the document sheet (without --device); see 'kelo properties --help'\n"},
      {{"properties", "--set", "Refresh"}, "kelo properties: --set takes CONTROL=VALUE, not \"Refresh\"; see 'kelo properties --help'\n"},
      {{"properties", "--language", "0x10000"},
       "kelo properties: --language takes a language identifier from 1 to 0xFFFF (e.g. 0x0407 or 1031), not \"0x10000\"; see 'kelo "
       "properties --help'\n"},
  };
  // Every usage error must exit 2 and leave stdout empty, so error text never mixes with normal
  // output.
  for (const Case& c : cases) {
    const KeloResult result = Kelo(c.args);
    EXPECT_EQ(result.exitCode, 2) << c.said;
    EXPECT_EQ(result.err, c.said);
    EXPECT_EQ(result.out, "") << c.said;
  }
  // A command made of actions, called without one, shows its usage where errors go.
  const KeloResult bare = Kelo({"job"});
  EXPECT_EQ(bare.exitCode, 2);
  // Only the opening is compared, so the rest of the job usage can change without breaking this
  // test.
  EXPECT_TRUE(bare.err.starts_with("usage: kelo job list")) << bare.err;
}

}  // namespace
}  // namespace kelo::cli
