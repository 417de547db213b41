// kelo: the project's command-line program. `kelo SUBCOMMAND ...`; `kelo --help` lists them.
#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "subcommand.h"

namespace kelo::cli {
namespace {

void UsagePrint(std::FILE* to) {
  std::fprintf(to,
               "usage: kelo SUBCOMMAND [ARGUMENTS...]\n"
               "       kelo SUBCOMMAND --help\n\n"
               "subcommands:\n");
  // The summaries line up one column past the longest name.
  size_t width = 0;
  for (const Subcommand& command : SubcommandTable()) width = std::max(width, command.name.size());
  for (const Subcommand& command : SubcommandTable()) {
    std::fprintf(to, "  %-*.*s  %.*s\n", static_cast<int>(width), static_cast<int>(command.name.size()), command.name.data(),
                 static_cast<int>(command.summary.size()), command.summary.data());
  }
}

int Main(Args args) {
  if (args.empty()) {
    UsagePrint(stderr);
    return kExitUsage;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    UsagePrint(stdout);
    return kExitOk;
  }
  for (const Subcommand& command : SubcommandTable()) {
    if (command.name == args[0]) return command.run(args.subspan(1));
  }
  std::fprintf(stderr, "kelo: unknown subcommand '%.*s'\n\n", static_cast<int>(args[0].size()), args[0].data());
  UsagePrint(stderr);
  return kExitUsage;
}

}  // namespace
}  // namespace kelo::cli

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  return kelo::cli::Main(args);
}
