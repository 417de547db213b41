// `kelo spooler`: the machine's print spooler service, in the foreground.
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "command_dispatch.h"
#include "kelo_platform.h"
#include "options.h"
#include "stop_signals.h"
#include "subcommand.h"
#include "wide_text.h"

namespace kelo::cli {
namespace {

constexpr KnownOption kSpoolerOptions[] = {{"retry-delay", true}, {"retries", true}};

bool CountOption(const ParsedOptions& options, std::string_view name, DWORD max, DWORD& value) {
  auto found = options.values.find(name);
  if (found == options.values.end()) return true;
  const std::string_view text = found->second;
  DWORD parsed = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (error != std::errc() || end != text.data() + text.size() || text.empty() || parsed > max) {
    UsageError("spooler", "--" + std::string(name) + " must be 0 to " + std::to_string(max));
    return false;
  }
  value = parsed;
  return true;
}

}  // namespace

extern const char kSpoolerUsage[] = R"(usage: kelo spooler [--retry-delay SECONDS] [--retries N]

Runs the print spooler service of the machine under $KELO_ROOT until SIGINT or SIGTERM.
It reports itself as C:\Windows\System32\spoolsv.exe, loads the language monitor each
printer's driver names (once), opens the printers' ports through it and sends every job that
is ready to its printer's port, one job per printer at a time, in the order they came.
A port that fails is tried again every second; the reason shows in `kelo job list`.
A job the printer failed (it did not answer, or refused a page) is tried again after
--retry-delay seconds (default 10), at most --retries times (default 3), then held with
its reason until `kelo job resume ID` or `kelo job cancel ID`.
A job being sent when the service stops or dies goes on after the pages the language monitor
reported printed. One service runs per machine.
)";

int SpoolerMain(Args args) {
  ParsedOptions options;
  std::string problem;
  if (!OptionsParse(args, kSpoolerOptions, false, &options, &problem) || !options.words.empty()) {
    return UsageError("spooler", problem.empty() ? "it takes no arguments" : problem);
  }
  DWORD retryDelay = 10;
  DWORD retries = 3;
  constexpr DWORD kRetryDelayMax = 86400;
  constexpr DWORD kRetriesMax = 1000;
  if (!CountOption(options, "retry-delay", kRetryDelayMax, retryDelay) || !CountOption(options, "retries", kRetriesMax, retries)) {
    return kExitUsage;
  }
  KeloSpoolerServiceSetRetries(retryDelay, retries);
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
