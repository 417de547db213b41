// What the maintenance commands share: their options, keloremon's exports loaded from beside
// the program as the printer's Status page loads them, the printer they talk to, and the
// answer printed as the page shows it.
#pragma once

#include <functional>
#include <string_view>

#include "keloremon.h"
#include "options.h"
#include "subcommand.h"

namespace kelo::cli {

struct MaintenanceExports {
  PFN_GetPrinterStatus getPrinterStatus;
  PFN_PrnHeadClening prnHeadClening;
  PFN_ChangeCartridge changeCartridge;
  PFN_CheckStatus checkStatus;
  PFN_EjectPaper ejectPaper;
  PFN_FwUpdate fwUpdate;
};

// One call of the exports on an open printer queue.
using MaintenanceCall = std::function<BOOL(const MaintenanceExports& exports, HANDLE printer, StatusReply* reply)>;

// Makes the call on the printer of --printer, else on the only printer of the printer's
// driver, and prints the status the reply brought, or that it is unknown. The exit code:
// kExitFailure also when the printer did not answer.
int MaintenanceCallRun(std::string_view command, const ParsedOptions& options, const MaintenanceCall& call);

}  // namespace kelo::cli
