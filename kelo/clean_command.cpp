// `kelo clean`: head cleaning, as the Status page's "Clean Printhead" button runs it.
#include "maintenance_call.h"

namespace kelo::cli {
namespace {

constexpr char kCleanHelp[] = R"(usage: kelo clean [--printer NAME]

Has the printer clean its printhead, through keloremon and the language monitor of the
running spooler service, and prints the status the printer answered with (as `kelo status`).
Exits with 1 when the printer did not answer.
)";

}  // namespace

int CleanMain(Args args) {
  ParsedOptions options;
  if (int exit = MaintenanceArgsParse("clean", kCleanHelp, args, 0, &options); exit >= 0) return exit;
  return MaintenanceCallRun("clean", options, [](const MaintenanceExports& exports, HANDLE printer, StatusReply* reply) {
    return exports.prnHeadClening(printer, CLEAN_ARGUMENT_DEFAULT, reply);
  });
}

}  // namespace kelo::cli
