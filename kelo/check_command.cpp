// `kelo check`: the status check, as the Status page's "Check Status" button runs it.
#include "maintenance_call.h"

namespace kelo::cli {
namespace {

constexpr char kCheckHelp[] = R"(usage: kelo check [--printer NAME]

Has the printer check its state, through keloremon and the language monitor of the running
spooler service, and prints the status the printer answered with (as `kelo status`).
Exits with 1 when the printer did not answer.
)";

}  // namespace

int CheckMain(Args args) {
  ParsedOptions options;
  if (int exit = MaintenanceArgsParse("check", kCheckHelp, args, 0, &options); exit >= 0) return exit;
  return MaintenanceCallRun("check", options, [](const MaintenanceExports& exports, HANDLE printer, StatusReply* reply) {
    return exports.checkStatus(printer, reply);
  });
}

}  // namespace kelo::cli
