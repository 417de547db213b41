// `kelo eject`: the paper eject, as the Status page's "EjectPaper" button runs it.
#include "maintenance_call.h"

namespace kelo::cli {
namespace {

constexpr char kEjectHelp[] = R"(usage: kelo eject [--printer NAME]

Has the printer eject paper, through keloremon and the language monitor of the running
spooler service, and prints the status the printer answered with (as `kelo status`).
Exits with 1 when the printer did not answer.
)";

}  // namespace

int EjectMain(Args args) {
  ParsedOptions options;
  if (int exit = MaintenanceArgsParse("eject", kEjectHelp, args, 0, &options); exit >= 0) return exit;
  return MaintenanceCallRun("eject", options, [](const MaintenanceExports& exports, HANDLE printer, StatusReply* reply) {
    return exports.ejectPaper(printer, reply);
  });
}

}  // namespace kelo::cli
