// `kelo spooler`: the machine's print spooler service, in the foreground or, through the
// service manager, in the background (`start`, `stop`, `status`).
#include <chrono>
#include <charconv>
#include <cstdio>
#include <string>
#include <thread>

#include "command_dispatch.h"
#include "kelo_platform.h"
#include "options.h"
#include "subcommand.h"
#include "wide_text.h"

namespace kelo::cli {
namespace {

// These options belong to the foreground run only; start, stop and status take none.
constexpr KnownOption kSpoolerOptions[] = {{"retry-delay", true}, {"retries", true}};

constexpr char kStartUsage[] = R"(usage: kelo spooler start

Starts the machine's spooler service in the background through the service manager (the
program spoolsv, in a session of its own; its messages go to $KELO_ROOT/services/spooler.log)
and waits until it runs, at most 30 seconds. It runs with the default --retry-delay and
--retries. Exit code 0 when it runs, also when it was running already (then it says so);
1 when it cannot be started or did not come to run.
)";

constexpr char kStopUsage[] = R"(usage: kelo spooler stop

Asks the machine's spooler service to stop, whether `kelo spooler start` or `kelo spooler`
in the foreground runs it, and waits until it has stopped, at most 30 seconds. Jobs being sent
are queued again. Exit code 0 when it has stopped, also when it was not running (then it says
so); 1 when it cannot be asked or did not stop.
)";

constexpr char kStatusUsage[] = R"(usage: kelo spooler status

Prints the state of the machine's spooler service: stopped, start pending, running or stop
pending. Exit code 0, or 1 when the service manager cannot be asked.
)";

// Long enough for a service that loads every monitor on a busy machine; one that takes
// longer is hung.
constexpr auto kStateBound = std::chrono::seconds(30);
// With 100 ms between polls, a full 30-second wait makes about 300 state queries.
constexpr auto kPollInterval = std::chrono::milliseconds(100);

// Only a whole decimal number from 0 to max is accepted. from_chars must use up all of the text,
// so "5s", "" and "-1" are refused. On failure this prints the usage error itself and returns
// false, and the caller returns kExitUsage. An absent option leaves `value` unchanged.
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

// The default branch also names state 0, which State returns when the query fails.
const char* StateName(DWORD state) {
  switch (state) {
    case SERVICE_STOPPED: return "stopped";
    case SERVICE_START_PENDING: return "start pending";
    case SERVICE_STOP_PENDING: return "stop pending";
    case SERVICE_RUNNING: return "running";
    default: return "in an unknown state";
  }
}

int Failure(const std::string& problem) {
  std::fprintf(stderr, "kelo spooler: %s\n", problem.c_str());
  return kExitFailure;
}

// The machine's "Spooler" service opened with full access, closed with its manager.
class SpoolerService {
 public:
  // If the manager cannot be opened, service_ stays null and Opened reports the last error left by
  // that call.
  SpoolerService() {
    manager_ = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!manager_) return;
    std::u16string name = u"Spooler";
    service_ = OpenServiceW(manager_, name.c_str(), SERVICE_ALL_ACCESS);
  }
  ~SpoolerService() {
    if (service_) CloseServiceHandle(service_);
    if (manager_) CloseServiceHandle(manager_);
  }
  SpoolerService(const SpoolerService&) = delete;
  SpoolerService& operator=(const SpoolerService&) = delete;

  SC_HANDLE get() const { return service_; }

  // The service's state, or 0 when it cannot be asked.
  DWORD State() const {
    // 0 can mark failure because it is none of the SERVICE_ state values.
    SERVICE_STATUS status{};
    return QueryServiceStatus(service_, &status) ? status.dwCurrentState : 0;
  }

  // Polls until the state is `wanted` or the bound runs out; the last state seen.
  DWORD WaitFor(DWORD wanted) const {
    // The wait ends at the wanted state, at a failed query (0) or at the deadline. The first state
    // is read before any sleep, so a service already in the wanted state returns at once.
    const auto deadline = std::chrono::steady_clock::now() + kStateBound;
    DWORD state = State();
    while (state != wanted && state != 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(kPollInterval);
      state = State();
      // A service that stops while it should come to run will not run.
      if (wanted == SERVICE_RUNNING && state == SERVICE_STOPPED) break;
    }
    return state;
  }

 private:
  SC_HANDLE manager_ = nullptr;
  SC_HANDLE service_ = nullptr;
};

// This returns kExitOk when the service was opened; otherwise it prints the reason and returns the
// failure code.
int Opened(const SpoolerService& service) {
  return service.get() ? kExitOk : Failure("cannot open the spooler service: " + SpoolErrorText(GetLastError()));
}

// The cases are checked in order: reached, failed query, a stop during a start, then a timeout.
// For example, a service that goes from start pending to stopped ends WaitFor early and is sent
// here to the log.
int Reached(DWORD state, DWORD wanted) {
  if (state == wanted) {
    std::printf("kelo spooler: %s\n", StateName(state));
    return kExitOk;
  }
  // GetLastError still holds the error from the QueryServiceStatus call that gave 0.
  if (state == 0) return Failure("cannot ask the spooler service's state: " + SpoolErrorText(GetLastError()));
  if (wanted == SERVICE_RUNNING && state == SERVICE_STOPPED) {
    return Failure(std::string("the spooler service stopped as it started; see ") + KeloPlatformGetRoot() + "/services/spooler.log");
  }
  return Failure(std::string("the spooler service is still ") + StateName(state) + " after " + std::to_string(kStateBound.count()) +
                 " seconds");
}

// ERROR_SERVICE_ALREADY_RUNNING is not a failure by itself. A running service gives "already
// running", a stopping one is refused, and any other state, such as start pending, goes on to the
// wait.
int StartMain(Args args) {
  if (!args.empty()) return UsageError("spooler start", "takes no arguments");
  const SpoolerService service;
  if (const int opened = Opened(service); opened != kExitOk) return opened;
  if (!StartServiceW(service.get(), 0, nullptr)) {
    const DWORD error = GetLastError();
    if (error != ERROR_SERVICE_ALREADY_RUNNING) return Failure("cannot start the spooler service: " + SpoolErrorText(error));
    const DWORD state = service.State();
    if (state == SERVICE_RUNNING) {
      std::printf("kelo spooler: already running\n");
      return kExitOk;
    }
    if (state == SERVICE_STOP_PENDING) return Failure("the spooler service is stopping; start it again once it has stopped");
  }
  return Reached(service.WaitFor(SERVICE_RUNNING), SERVICE_RUNNING);
}

int StopMain(Args args) {
  if (!args.empty()) return UsageError("spooler stop", "takes no arguments");
  const SpoolerService service;
  if (const int opened = Opened(service); opened != kExitOk) return opened;
  SERVICE_STATUS status{};
  if (!ControlService(service.get(), SERVICE_CONTROL_STOP, &status)) {
    const DWORD error = GetLastError();
    // A service that is not active already counts as stopped.
    if (error == ERROR_SERVICE_NOT_ACTIVE) {
      std::printf("kelo spooler: not running\n");
      return kExitOk;
    }
    // When the service cannot take the stop control, `status` carries its current state. Stop
    // pending means a stop is already under way, so it is waited for; any other state is refused
    // with its name.
    const bool stopping = error == ERROR_SERVICE_CANNOT_ACCEPT_CTRL && status.dwCurrentState == SERVICE_STOP_PENDING;
    if (error == ERROR_SERVICE_CANNOT_ACCEPT_CTRL && !stopping) {
      return Failure("the spooler service is " + std::string(StateName(status.dwCurrentState)) + "; stop it once it runs");
    }
    if (!stopping) return Failure("cannot stop the spooler service: " + SpoolErrorText(error));
  }
  return Reached(service.WaitFor(SERVICE_STOPPED), SERVICE_STOPPED);
}

// It prints just the state name, e.g. "running", without the "kelo spooler:" prefix that the other
// actions use.
int StatusMain(Args args) {
  if (!args.empty()) return UsageError("spooler status", "takes no arguments");
  const SpoolerService service;
  if (const int opened = Opened(service); opened != kExitOk) return opened;
  const DWORD state = service.State();
  if (state == 0) return Failure("cannot ask the spooler service's state: " + SpoolErrorText(GetLastError()));
  std::printf("%s\n", StateName(state));
  return kExitOk;
}

// The three background actions, each paired with its usage text and entry point.
constexpr Action kActions[] = {
    {"start", kStartUsage, StartMain},
    {"stop", kStopUsage, StopMain},
    {"status", kStatusUsage, StatusMain},
};

}  // namespace

extern const char kSpoolerUsage[] = R"(usage: kelo spooler [--retry-delay SECONDS] [--retries N]
       kelo spooler start|stop|status

Runs the print spooler service of the machine under $KELO_ROOT until SIGINT or SIGTERM.
It reports itself as C:\Windows\System32\spoolsv.exe, loads the language monitor each
printer's driver names (once), opens the printers' ports through it and sends every job that
is ready to its printer's port, one job per printer at a time, in the order they came.
A port that fails is tried again every second; the reason shows in `kelo job list`.
A job the printer failed (it did not answer, or refused a page) is tried again after
--retry-delay seconds (default 10), at most --retries times (default 3), then held with
its reason until `kelo job resume ID` or `kelo job cancel ID`.
A job being sent when the service stops or dies goes on after the pages the language monitor
reported printed. One service runs per machine; the service manager sees it running and
`kelo spooler stop` stops it.

Actions, through the machine's service manager:
  start    start the service in the background and wait until it runs
  stop     stop the service and wait until it has stopped
  status   print its state: stopped, start pending, running or stop pending
)";

extern const std::span<const Action> kSpoolerActions = kActions;

int SpoolerMain(Args args) {
  ParsedOptions options;
  std::string problem;
  // `problem` is empty only when parsing succeeded but words remain, and that case gets its own
  // message.
  if (!OptionsParse(args, kSpoolerOptions, false, &options, &problem) || !options.words.empty()) {
    return UsageError("spooler", problem.empty() ? "it takes no arguments but start, stop or status" : problem);
  }
  // These defaults match the usage text: 10 seconds between retries, and 3 retries.
  DWORD retryDelay = 10;
  DWORD retries = 3;
  constexpr DWORD kRetryDelayMax = 86400;
  constexpr DWORD kRetriesMax = 1000;
  // CountOption has already printed the usage error, so only the exit code is returned here.
  if (!CountOption(options, "retry-delay", kRetryDelayMax, retryDelay) || !CountOption(options, "retries", kRetriesMax, retries)) {
    return kExitUsage;
  }
  // The retry settings are handed over before the service run begins.
  KeloSpoolerServiceSetRetries(retryDelay, retries);
  return KeloSpoolerServiceRun("kelo spooler") ? kExitOk : kExitFailure;
}

}  // namespace kelo::cli
