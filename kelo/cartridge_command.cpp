// `kelo cartridge on|off`: the cartridge change, as the Status page's cartridge buttons run it.
#include <cstdio>
#include <string_view>

#include "maintenance_call.h"

namespace kelo::cli {
namespace {

constexpr char kCartridgeHelp[] = R"(usage: kelo cartridge on|off [--printer NAME]

Tells the printer that its ink cartridge is taken out (off) or put in again (on), through
keloremon and the language monitor of the running spooler service, and prints the status
the printer answered with (as `kelo status`). Exits with 1 when the printer did not answer.
)";

}  // namespace

int CartridgeMain(Args args) {
  ParsedOptions options;
  // A non-negative result from the parser is the exit status to return at once, and the command
  // goes on only when the result is negative.
  if (int exit = MaintenanceArgsParse("cartridge", kCartridgeHelp, args, 1, &options); exit >= 0) return exit;
  const std::string_view which = options.words[0];
  // The word must be exactly on or off; any other text is a usage error.
  if (which != "on" && which != "off") {
    std::fprintf(stderr, "kelo cartridge: say on or off, not '%.*s'\n", static_cast<int>(which.size()), which.data());
    return kExitUsage;
  }
  const INT argument = which == "on" ? CARTRIDGE_ON : CARTRIDGE_OFF;
  // The argument is captured by value, and MaintenanceCallRun supplies the loaded exports, the
  // open printer and the reply to be filled.
  return MaintenanceCallRun("cartridge", options, [argument](const MaintenanceExports& exports, HANDLE printer, StatusReply* reply) {
    return exports.changeCartridge(printer, argument, reply);
  });
}

}  // namespace kelo::cli
