// `kelo firmware-update`: the printer's firmware update command.
#include "maintenance_call.h"

namespace kelo::cli {
namespace {

// Paired with the lambda below through MaintenanceArgsParse, which prints it for --help.
constexpr char kFirmwareUpdateHelp[] = R"(usage: kelo firmware-update [--printer NAME]

Sends the printer its firmware update command, through keloremon and the language monitor
of the running spooler service, and prints the status the printer answered with (as
`kelo status`). Exits with 1 when the printer did not answer.
)";

}  // namespace

int FirmwareUpdateMain(Args args) {
  ParsedOptions options;
  // A non-negative return means the arguments were handled or refused, and that exit code ends the
  // command; a negative one goes on to the call.
  if (int exit = MaintenanceArgsParse("firmware-update", kFirmwareUpdateHelp, args, 0, &options); exit >= 0) return exit;
  return MaintenanceCallRun("firmware-update", options, [](const MaintenanceExports& exports, HANDLE printer, StatusReply* reply) {
    return exports.fwUpdate(printer, reply);
  });
}

}  // namespace kelo::cli
