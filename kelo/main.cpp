// kelo: the project's command-line program. `kelo SUBCOMMAND ...`; `kelo --help` lists them.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "command_dispatch.h"
#include "maintenance_command_table.h"
#include "subcommand.h"

namespace kelo::cli {
namespace {

// Name and summary are string_views that need not end in a null, so each is printed with an
// explicit length; the name is padded to width.
void SummaryPrint(std::FILE* to, size_t width, std::string_view name, std::string_view summary) {
  std::fprintf(to, "  %-*.*s  %.*s\n", static_cast<int>(width), static_cast<int>(name.size()), name.data(),
               static_cast<int>(summary.size()), summary.data());
}

void UsagePrint(std::FILE* to) {
  std::fprintf(to,
               "usage: kelo SUBCOMMAND [ARGUMENTS...]\n"
               "       kelo SUBCOMMAND --help\n"
               "       kelo --version\n\n"
               "subcommands:\n");
  // The summaries line up one column past the longest name.
  size_t width = 0;
  // Both tables set the column width, so every summary starts in the same column.
  for (const Subcommand& command : SubcommandTable()) width = std::max(width, command.name.size());
  for (const MaintenanceCommand& command : MaintenanceCommandTable()) width = std::max(width, command.name.size());
  for (const Subcommand& command : SubcommandTable()) SummaryPrint(to, width, command.name, command.summary);
  for (const MaintenanceCommand& command : MaintenanceCommandTable()) SummaryPrint(to, width, command.name, command.summary);
}

int Main(Args args) {
  if (args.empty()) {
    UsagePrint(stderr);
    // No arguments is a usage error, so the usage goes to stderr; asking for help sends it to
    // stdout with kExitOk.
    return kExitUsage;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    UsagePrint(stdout);
    return kExitOk;
  }
  if (args[0] == "--version") {
    std::printf("kelo %s\n", KELO_VERSION);
    return kExitOk;
  }
  // Ordinary subcommands are searched before the maintenance table, so a name that is in both runs
  // as a subcommand. The rest of the arguments, with the subcommand name dropped, go to that
  // command.
  for (const Subcommand& command : SubcommandTable()) {
    if (command.name == args[0]) return SubcommandRun(command, args.subspan(1));
  }
  for (const MaintenanceCommand& command : MaintenanceCommandTable()) {
    if (command.name == args[0]) return MaintenanceCommandRun(command, args.subspan(1));
  }
  std::fprintf(stderr, "kelo: unknown subcommand '%.*s'; see 'kelo --help'\n", static_cast<int>(args[0].size()), args[0].data());
  return kExitUsage;
}

}  // namespace
}  // namespace kelo::cli

int main(int argc, char** argv) {
  // argv[0], the program name, is left out.
  std::vector<std::string_view> args(argv + 1, argv + argc);
  return kelo::cli::Main(args);
}
