// `kelo job`: the jobs in the machine's print queues.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "subcommand.h"
#include "wide_text.h"

namespace kelo::cli {
namespace {

constexpr char kJobHelp[] = R"(usage: kelo job list [PRINTER]
       kelo job cancel ID
       kelo job resume ID

  list     one line per job, in queue order: id, printer, state, pages printed/total,
           document, and the status text the spooler or the monitor gave it.
           States: spooling, queued, printing, sent (waiting for the last page to come
           out), printed, held (given up on), with error, paused and deleting added.
  cancel   cancels the job: a queued job goes at once; one being printed carries the
           deleting bit, which the language monitor watches, and goes when the port lets go.
  resume   gives a held job (one the printer failed too often) another try, going on
           after the pages printed; a paused job goes on.
)";

int Usage(const std::string& error) {
  std::fprintf(stderr, "kelo job: %s\n(kelo job --help tells more)\n", error.c_str());
  return kExitUsage;
}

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

HANDLE PrinterOpen(std::u16string name) {
  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ACCESS_USE};
  HANDLE printer = nullptr;
  return OpenPrinterW(name.data(), &printer, &defaults) ? printer : nullptr;
}

std::string StateText(DWORD status) {
  std::string state = (status & JOB_STATUS_SPOOLING)   ? "spooling"
                      : (status & JOB_STATUS_PRINTING) ? "printing"
                      : (status & JOB_STATUS_COMPLETE) ? "sent"
                      : (status & JOB_STATUS_PRINTED)  ? "printed"
                      : (status & JOB_STATUS_ERROR)    ? "held"
                                                       : "queued";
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
  while (!EnumJobsW(printer, 0, 0xFFFFFFFF, 1, buffer.data(), static_cast<DWORD>(buffer.size()), &needed, &count)) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
      listed = false;
      break;
    }
    buffer.resize(needed);
  }
  ClosePrinter(printer);
  const auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
  for (DWORD i = 0; listed && i < count; ++i) {
    std::printf("%u\t%s\t%s\t%u/%u\t%s\t%s\n", static_cast<unsigned>(jobs[i].JobId), Utf8FromWide(jobs[i].pPrinterName).c_str(),
                StateText(jobs[i].Status).c_str(), static_cast<unsigned>(jobs[i].PagesPrinted), static_cast<unsigned>(jobs[i].TotalPages),
                Utf8FromWide(jobs[i].pDocument).c_str(), Utf8FromWide(jobs[i].pStatus).c_str());
  }
  return listed;
}

int ListMain(Args args) {
  if (args.size() > 1) return Usage("list takes at most one PRINTER");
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
  if (args.size() != 1) return Usage(std::string(verb) + " needs exactly one ID");
  const std::string text(args[0]);
  char* end = nullptr;
  const unsigned long id = std::strtoul(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || id == 0 || id > 0xFFFFFFFFul) return Usage("ID must be a job number");
  // A job id names one job of the machine; find its printer.
  for (const auto& name : PrinterNames()) {
    HANDLE printer = PrinterOpen(name);
    if (!printer) continue;
    DWORD needed = 0;
    const bool here = !GetJobW(printer, static_cast<DWORD>(id), 1, nullptr, 0, &needed) && GetLastError() == ERROR_INSUFFICIENT_BUFFER;
    const BOOL done = here && SetJobW(printer, static_cast<DWORD>(id), 0, nullptr, command);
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

}  // namespace

int JobMain(Args args) {
  if (args.empty() || args[0] == "--help" || args[0] == "help") {
    std::fputs(kJobHelp, args.empty() ? stderr : stdout);
    return args.empty() ? kExitUsage : kExitOk;
  }
  if (args[0] == "list") return ListMain(args.subspan(1));
  if (args[0] == "cancel") return ControlMain(args.subspan(1), JOB_CONTROL_CANCEL, "cancel");
  if (args[0] == "resume") return ControlMain(args.subspan(1), JOB_CONTROL_RESUME, "resume");
  return Usage("unknown command '" + std::string(args[0]) + "'");
}

}  // namespace kelo::cli
