/*
 * Implements the dispatch declared in the header. SubcommandRun looks for the first word among the
 * command's actions, then falls back to help or the command's own run, and reports anything else
 * through UsageError.
 */
#include "command_dispatch.h"

#include <cstdio>
#include <string>

namespace kelo::cli {

// "-h counts only as the first word, while "--help" counts anywhere until "--" ends the options,
// so `-- --help` passes "--help" on as a word.
bool HelpAsked(Args args) {
  if (!args.empty() && args[0] == "-h") return true;
  for (std::string_view arg : args) {
    if (arg == "--") return false;
    if (arg == "--help") return true;
  }
  return false;
}

int UsageShow(std::string_view usage) {
  std::fwrite(usage.data(), 1, usage.size(), stdout);
  return kExitOk;
}

int UsageError(std::string_view command, std::string_view problem) {
  std::fprintf(stderr, "kelo %.*s: %.*s; see 'kelo %.*s --help'\n", static_cast<int>(command.size()), command.data(),
               static_cast<int>(problem.size()), problem.data(), static_cast<int>(command.size()), command.data());
  return kExitUsage;
}

int SubcommandRun(const Subcommand& command, Args args) {
  if (!args.empty()) {
    for (const Action& action : command.actions) {
      if (action.name != args[0]) continue;
      // "help" after an action is a word of its own (a printer may be called so).
      return HelpAsked(args.subspan(1)) ? UsageShow(action.usage) : action.run(args.subspan(1));
    }
  }
  // This is reached only when no action matched. "help" asks only as the first word at this level,
  // so `kelo device add help` gives "help" to the action.
  if (HelpAsked(args) || (!args.empty() && args[0] == "help")) return UsageShow(command.usage);
  if (command.run) return command.run(args);
  if (args.empty()) {
    std::fwrite(command.usage.data(), 1, command.usage.size(), stderr);
    return kExitUsage;
  }
  return UsageError(command.name, "unknown action '" + std::string(args[0]) + "'");
}

}  // namespace kelo::cli
