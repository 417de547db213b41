// `kelo printer`: the machine's print queues (printers), added, listed and removed.
#include <cstdio>
#include <string>
#include <vector>

#include "command_dispatch.h"
#include "options.h"
#include "printer_actions.h"
#include "spool_name_rules.h"
#include "subcommand.h"
#include "wide_text.h"

namespace kelo::cli {
namespace {

// Help for the add action; kActions pairs it with AddMain, and the name rules it states are the
// ones AddMain checks through PrinterNameProblem before any spooler call is made.
constexpr char kAddUsage[] = R"(usage: kelo printer add NAME --driver DRIVER --port PORT [--keep-printed] [--check-paper]

Adds a printer of an installed driver (see `kelo driver add`) on a port such as USB001; the
driver's printer interface library initialises it (DrvPrinterEvent): it registers the
model's forms and stores the printer data value "Model", and gives the printer its default
settings record. --keep-printed keeps printed jobs in the queue, marked printed, until they
are cancelled. --check-paper has the spooler ask the driver before each job whether the job
can print on the paper loaded (`kelo printer set --installed-form`); a job that cannot is
held with the driver's message until `kelo job resume ID`. A printer name has 1 to 220
characters, none of them a control character (tab, line end), a backslash or a comma.
)";

constexpr char kListUsage[] = R"(usage: kelo printer list

One line per printer of the machine: name, driver, port, jobs, status word (hex).
)";

constexpr char kRemoveUsage[] = R"(usage: kelo printer remove NAME

Deletes the printer and its jobs.
)";

// The second field is true for options that carry a value: --driver and --port take one, and the
// two attribute switches take none.
constexpr KnownOption kAddOptions[] = {{"driver", true}, {"port", true}, {"keep-printed", false}, {"check-paper", false}};

// Every spooler failure goes through here with the code the caller read from GetLastError, so the
// message shows that code's text rather than whatever a later call left behind.
int Failure(const std::string& what, DWORD error) {
  std::fprintf(stderr, "kelo printer: %s: %s\n", what.c_str(), SpoolErrorText(error).c_str());
  return kExitFailure;
}

// Every command-line check runs before anything reaches the spooler, so a rejected command changes
// nothing on the machine.
int AddMain(Args args) {
  ParsedOptions options;
  std::string error;
  if (!OptionsParse(args, kAddOptions, false, &options, &error)) return UsageError("printer add", error);
  if (options.words.empty()) return UsageError("printer add", "missing NAME");
  // For example `kelo printer add A B --driver D --port P` fails here with "one NAME only, not
  // also 'B'"; only the second word is named, whatever follows it.
  if (options.words.size() > 1) return UsageError("printer add", "one NAME only, not also '" + std::string(options.words[1]) + "'");
  for (const char* required : {"driver", "port"}) {
    if (!options.Has(required)) return UsageError("printer add", std::string("missing --") + required);
  }
  // An empty problem text means the name is acceptable; any other text becomes the usage error.
  if (const std::string problem = PrinterNameProblem(options.words[0]); !problem.empty()) {
    return UsageError("printer add", NameShown(options.words[0]) + " cannot name a printer: " + problem);
  }
  // The record below points into these strings' buffers, so they must stay alive until AddPrinterW
  // returns; data() on a non-const string gives the writable pointers the record's fields need.
  std::u16string name = WideFromUtf8(options.words[0]);
  std::u16string driver = WideFromUtf8(options.values["driver"]);
  std::u16string port = WideFromUtf8(options.values["port"]);
  // Zero-initialised, so every field not set below is null or zero and left to the spooler.
  PRINTER_INFO_2W info{};
  info.pPrinterName = name.data();
  info.pDriverName = driver.data();
  info.pPortName = port.data();
  // Each switch maps to one attribute bit: both given yields KEEPPRINTEDJOBS|ENABLE_DEVQ, and
  // neither yields 0.
  info.Attributes = (options.Has("keep-printed") ? PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS : 0) |
                    (options.Has("check-paper") ? PRINTER_ATTRIBUTE_ENABLE_DEVQ : 0);
  // A null server name means the local machine; level 2 matches the record type passed.
  HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  if (!printer) return Failure("cannot add " + NameShown(options.words[0]), GetLastError());
  // The handle is closed at once because only the creation is wanted here.
  ClosePrinter(printer);
  return kExitOk;
}

int ListMain(Args args) {
  if (!args.empty()) return UsageError("printer list", "takes no arguments");
  DWORD needed = 0;
  DWORD count = 0;
  std::vector<BYTE> buffer;
  // The first pass offers an empty buffer, so it fails with ERROR_INSUFFICIENT_BUFFER and fills
  // needed; the buffer is resized to that and the call repeated until it succeeds or fails for
  // another reason.
  while (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed, &count)) {
    // Another process may add a printer between the two calls; ask again then.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return Failure("cannot list the printers", GetLastError());
    buffer.resize(needed);
  }
  // The buffer starts with count records, and the strings they point to lie later in the same
  // buffer, so these pointers stay valid only while buffer lives.
  const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    // One tab-separated line per printer; the job count is decimal and the status eight hex
    // digits, so a status of 0 prints as 00000000.
    std::printf("%s\t%s\t%s\t%u\t%08x\n", Utf8FromWide(printers[i].pPrinterName).c_str(), Utf8FromWide(printers[i].pDriverName).c_str(),
                Utf8FromWide(printers[i].pPortName).c_str(), static_cast<unsigned>(printers[i].cJobs),
                static_cast<unsigned>(printers[i].Status));
  }
  return kExitOk;
}

int RemoveMain(Args args) {
  // Unlike add, the arguments are not run through the option parser, so any second word, even one
  // starting with --, counts as a second NAME.
  if (args.size() != 1) return UsageError("printer remove", args.empty() ? "missing NAME" : "one NAME only");
  const std::string_view nameText = args[0];
  std::u16string name = WideFromUtf8(nameText);
  // Full access is asked for because the handle is used to delete the printer.
  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, &defaults)) return Failure("cannot open " + std::string(nameText), GetLastError());
  const BOOL deleted = DeletePrinter(printer);
  // The error is read before ClosePrinter, which could replace the last error.
  const DWORD error = GetLastError();
  ClosePrinter(printer);
  return deleted ? kExitOk : Failure("cannot remove " + std::string(nameText), error);
}

// Each entry gives an action's word, its help text and its entry point; the set and caps entries
// come from printer_actions.h.
const Action kActions[] = {
    {"add", kAddUsage, AddMain},
    {"list", kListUsage, ListMain},
    {"remove", kRemoveUsage, RemoveMain},
    {"set", kPrinterSetUsage, PrinterSetMain},
    {"caps", kPrinterCapsUsage, PrinterCapsMain},
};

}  // namespace

// Declared extern so the constant has external linkage, which a namespace-scope const would
// otherwise lack, and other files can refer to it.
extern const char kPrinterUsage[] = R"(usage: kelo printer add NAME --driver DRIVER --port PORT [--keep-printed] [--check-paper]
       kelo printer list
       kelo printer remove NAME
       kelo printer set NAME [--installed-form FORM] [--check-paper on|off]
       kelo printer caps [--printer NAME] [--json]

Manages the printers (print queues) of the machine under $KELO_ROOT.

  add      adds a printer of an installed driver (see `kelo driver add`) on a port such as
           USB001; the driver's printer interface library initialises it (forms, "Model",
           default settings). --keep-printed keeps printed jobs in the queue, marked
           printed, until they are cancelled. --check-paper has the spooler ask the driver
           before each job whether it fits the paper loaded. A printer name has 1 to 220
           characters, none of them a control character (tab, line end), a backslash or a
           comma.
  list     one line per printer: name, driver, port, jobs, status word (hex).
  remove   deletes the printer and its jobs.
  set      the paper loaded (--installed-form) and the paper check (--check-paper).
  caps     what the driver answers to DeviceCapabilities: forms with their sizes,
           resolutions, copies, colour, media types, bins, personality (--json for programs).

`kelo printer ACTION --help` tells about one action.
)";
// Exposes the anonymous-namespace table to the dispatcher as a span, which refers to the table
// rather than copying it.
extern const std::span<const Action> kPrinterActions = kActions;

}  // namespace kelo::cli
