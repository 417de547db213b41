// `kelo job`: the jobs in the machine's print queues.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "command_dispatch.h"
#include "subcommand.h"
#include "wide_text.h"

namespace kelo::cli {
namespace {

constexpr char kListUsage[] = R"(usage: kelo job list [PRINTER]

One line per job, in queue order, of PRINTER or of every printer: id, printer, state,
pages printed/total, document, and the status text the spooler, the monitor or the driver
gave it. States: spooling, queued, printing, sent (waiting for the last page to come out),
printed, held (given up on, or refused by the driver's paper check), with error, paused and
deleting added.
)";

constexpr char kCancelUsage[] = R"(usage: kelo job cancel ID

Cancels the job: a queued job goes at once; one being printed carries the deleting bit,
which the language monitor watches, and goes when the port lets go.
)";

constexpr char kResumeUsage[] = R"(usage: kelo job resume ID

Gives a held job (one the printer failed too often, or one the driver's paper check refused
with its message, after the paper is changed) another try, going on after the pages printed;
a paused job goes on.
)";

// Level 4 carries only names. Any error other than a short buffer gives an empty list.
std::vector<std::u16string> PrinterNames() {
  DWORD needed = 0;
  DWORD count = 0;
  std::vector<BYTE> buffer;
  while (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.data(), static_cast<DWORD>(buffer.size()), &needed, &count)) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return {};
    buffer.resize(needed);
  }
  std::vector<std::u16string> names;
  const auto* printers = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) names.emplace_back(printers[i].pPrinterName);
  return names;
}

// The name is taken by value because OpenPrinterW needs a writable string.
HANDLE PrinterOpen(std::u16string name) {
  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ACCESS_USE};
  HANDLE printer = nullptr;
  return OpenPrinterW(name.data(), &printer, &defaults) ? printer : nullptr;
}

// The first set bit in this order names the state. For example, SPOOLING|PAUSED gives
// "spooling,paused", and PRINTING|ERROR gives "printing,error".
std::string StateText(DWORD status) {
  std::string state = (status & JOB_STATUS_SPOOLING)   ? "spooling"
                      : (status & JOB_STATUS_PRINTING) ? "printing"
                      : (status & JOB_STATUS_COMPLETE) ? "sent"
                      : (status & JOB_STATUS_PRINTED)  ? "printed"
                      : (status & JOB_STATUS_ERROR)    ? "held"
                                                       : "queued";
  // The error bit alone already reads "held", so ",error" is added only to the other states.
  if ((status & JOB_STATUS_ERROR) && state != "held") state += ",error";
  if (status & JOB_STATUS_PAUSED) state += ",paused";
  if (status & JOB_STATUS_DELETING) state += ",deleting";
  return state;
}

bool JobsPrint(const std::u16string& printerName) {
  HANDLE printer = PrinterOpen(printerName);
  if (!printer) return false;
  DWORD needed = 0;
  DWORD count = 0;
  std::vector<BYTE> buffer;
  bool listed = true;
  // Starts at job 0 and asks for up to 0xFFFFFFFF jobs, that is, every job in queue order, at
  // level 1.
  while (!EnumJobsW(printer, 0, 0xFFFFFFFF, 1, buffer.data(), static_cast<DWORD>(buffer.size()), &needed, &count)) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
      listed = false;
      break;
    }
    buffer.resize(needed);
  }
  // The queue is closed before printing; the job records live in buffer, which this function owns.
  ClosePrinter(printer);
  const auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
  // If enumeration failed, nothing is printed and false is returned, so ListMain reports the
  // error.
  for (DWORD i = 0; listed && i < count; ++i) {
    std::printf("%u\t%s\t%s\t%u/%u\t%s\t%s\n", static_cast<unsigned>(jobs[i].JobId), Utf8FromWide(jobs[i].pPrinterName).c_str(),
                StateText(jobs[i].Status).c_str(), static_cast<unsigned>(jobs[i].PagesPrinted), static_cast<unsigned>(jobs[i].TotalPages),
                Utf8FromWide(jobs[i].pDocument).c_str(), Utf8FromWide(jobs[i].pStatus).c_str());
  }
  return listed;
}

int ListMain(Args args) {
  if (args.size() > 1) return UsageError("job list", "takes at most one PRINTER");
  // With no argument every local printer is listed. The first printer that fails stops the whole
  // listing with kExitFailure.
  const auto printers = args.empty() ? PrinterNames() : std::vector<std::u16string>{WideFromUtf8(args[0])};
  for (const auto& printer : printers) {
    if (!JobsPrint(printer)) {
      std::fprintf(stderr, "kelo job: cannot list the jobs of %s: %s\n", Utf8FromWide(printer.c_str()).c_str(),
                   SpoolErrorText(GetLastError()).c_str());
      return kExitFailure;
    }
  }
  return kExitOk;
}

// Carries out job control `command` (`verb` in messages) on the job named by the one argument.
int ControlMain(Args args, DWORD command, const char* verb) {
  const std::string action = std::string("job ") + verb;
  if (args.size() != 1) return UsageError(action, args.empty() ? "missing ID" : "one ID only");
  const std::string text(args[0]);
  char* end = nullptr;
  // Base 10 and the whole text must be used. Zero is refused, so "0", "12x" and "" are not job
  // numbers.
  const unsigned long id = std::strtoul(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || id == 0 || id > 0xFFFFFFFFul) return UsageError(action, "ID must be a job number");
  // A job id names one job of the machine; find its printer.
  for (const auto& name : PrinterNames()) {
    HANDLE printer = PrinterOpen(name);
    if (!printer) continue;
    DWORD needed = 0;
    // Asking with a zero-size buffer is enough: the printer that holds the job answers with
    // ERROR_INSUFFICIENT_BUFFER, and any other result means the job is elsewhere.
    const bool here = !GetJobW(printer, static_cast<DWORD>(id), 1, nullptr, 0, &needed) && GetLastError() == ERROR_INSUFFICIENT_BUFFER;
    const BOOL done = here && SetJobW(printer, static_cast<DWORD>(id), 0, nullptr, command);
    // Read before ClosePrinter so the close cannot overwrite the error of SetJobW.
    const DWORD error = GetLastError();
    ClosePrinter(printer);
    if (!here) continue;
    if (done) return kExitOk;
    std::fprintf(stderr, "kelo job: cannot %s job %lu: %s\n", verb, id, SpoolErrorText(error).c_str());
    return kExitFailure;
  }
  std::fprintf(stderr, "kelo job: there is no job %lu\n", id);
  return kExitFailure;
}

// Both actions share ControlMain and differ only in the control code and the verb used in
// messages.
int CancelMain(Args args) { return ControlMain(args, JOB_CONTROL_CANCEL, "cancel"); }
int ResumeMain(Args args) { return ControlMain(args, JOB_CONTROL_RESUME, "resume"); }

constexpr Action kActions[] = {
    {"list", kListUsage, ListMain},
    {"cancel", kCancelUsage, CancelMain},
    {"resume", kResumeUsage, ResumeMain},
};

}  // namespace

extern const char kJobUsage[] = R"(usage: kelo job list [PRINTER]
       kelo job cancel ID
       kelo job resume ID

  list     one line per job, in queue order: id, printer, state, pages printed/total,
           document, and the status text the spooler, the monitor or the driver gave it.
           States: spooling, queued, printing, sent (waiting for the last page to come
           out), printed, held (given up on, or refused by the driver's paper check),
           with error, paused and deleting added.
  cancel   cancels the job: a queued job goes at once; one being printed carries the
           deleting bit, which the language monitor watches, and goes when the port lets go.
  resume   gives a held job (one the printer failed too often, or refused by the paper
           check) another try, going on after the pages printed; a paused job goes on.

`kelo job ACTION --help` tells about one action.
)";
extern const std::span<const Action> kJobActions = kActions;

}  // namespace kelo::cli
