// `kelo status`: the printer's state, as its Status page shows it.
#include "maintenance_call.h"

namespace kelo::cli {
namespace {

constexpr char kStatusHelp[] = R"(usage: kelo status [--printer NAME]

Asks the printer for its state through keloremon and the language monitor of the running
spooler service (`kelo spooler`), and prints it as the printer's Status page shows it:
printer status, pages queued in the printer, paper, ink remaining and free memory (MiB).
Without --printer it asks the only printer of the RZ-T300 driver. Prints "The printer
status is unknown" and exits with 1 when the printer did not answer.
)";

}  // namespace

int StatusMain(Args args) {
  ParsedOptions options;
  // A result of 0 or more is the command's exit code, and the command ends there without calling
  // the printer; below 0, `options` holds the parsed options and the call goes ahead.
  if (int exit = MaintenanceArgsParse("status", kStatusHelp, args, 0, &options); exit >= 0) return exit;
  // The lambda is the only part specific to status: MaintenanceCallRun hands it the loaded
  // exports, the opened printer handle and the reply to fill, and gets back what getPrinterStatus
  // returns.
  return MaintenanceCallRun("status", options, [](const MaintenanceExports& exports, HANDLE printer, StatusReply* reply) {
    return exports.getPrinterStatus(printer, reply);
  });
}

}  // namespace kelo::cli
