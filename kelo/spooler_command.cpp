// `kelo spooler`: the machine's print spooler service, in the foreground.
#include <csignal>
#include <cstdio>
#include <cstring>

#include "kelo_platform.h"
#include "stop_signals.h"
#include "subcommand.h"
#include "wide_text.h"

namespace kelo::cli {
namespace {

constexpr char kSpoolerHelp[] = R"(usage: kelo spooler

Runs the print spooler service of the machine under $KELO_ROOT until SIGINT or SIGTERM.
It reports itself as C:\Windows\System32\spoolsv.exe, loads the language monitor each
printer's driver names (once), opens the printers' ports through it and sends every job that
is ready to its printer's port, one job per printer at a time, in the order they came.
A port that fails is tried again every second; the reason shows in `kelo job list`.
Jobs being sent when it stops, or when it dies, are sent again from the start next time.
One service runs per machine.
)";

}  // namespace

int SpoolerMain(Args args) {
  if (!args.empty()) {
    const bool help = args[0] == "--help" || args[0] == "help";
    std::fputs(kSpoolerHelp, help ? stdout : stderr);
    return help ? kExitOk : kExitUsage;
  }
  // Before any thread starts, so that only the wait below takes the stop signals.
  if (!StopSignalsBlock()) {
    std::fprintf(stderr, "kelo spooler: cannot block the stop signals\n");
    return kExitFailure;
  }
  if (!KeloSpoolerServiceStart()) {
    const DWORD error = GetLastError();
    std::fprintf(stderr, "kelo spooler: %s\n",
                 error == ERROR_SERVICE_ALREADY_RUNNING ? "a spooler service already runs on this machine"
                                                        : ("cannot start: " + SpoolErrorText(error)).c_str());
    return kExitFailure;
  }
  std::fprintf(stderr, "kelo spooler: running for %s\n", KeloPlatformGetRoot());
  const int received = StopSignalWait();
  std::fprintf(stderr, "kelo spooler: %s, stopping\n", strsignal(received));
  KeloSpoolerServiceStop();
  return kExitOk;
}

}  // namespace kelo::cli
