// `kelo driver`: installing a printer driver, with its language monitor, as a driver package
// would on Windows: the files are copied into the driver directory (and the monitor into the
// system folder), then the spooler is told of them.
#include <cstdio>
#include <string>
#include <vector>

#include "driver_file_set.h"
#include "command_dispatch.h"
#include "options.h"
#include "repeated_option.h"
#include "spool_name_rules.h"
#include "subcommand.h"
#include "wide_text.h"

namespace kelo::cli {
namespace {

constexpr char kAddUsage[] = R"(usage: kelo driver add --name NAME --driver-file FILE --config-file FILE --data-file FILE
                       [--dependent-file FILE]... [--system-file FILE]...
                       [--monitor NAME --monitor-library FILE] [--environment ENV]

Installs a version-3 printer driver on the machine under $KELO_ROOT. The files are host
files; they are copied into the spooler's driver directory (C:\Windows\System32\spool\
drivers\x64\3) and a library (x.so) is registered under its Windows name (x.dll).
--config-file is the printer interface library (keloui.so), which the spooler and every
program load for the printer's settings, capabilities and pages, and which initialises each
new printer; a driver without one may name its graphics library there (kelo print then
makes its settings itself).
--dependent-file, as often as needed, adds a further file of the driver (a colour profile, ...)
copied there the same way.
--system-file, as often as needed, copies a file into C:\Windows\System32, where the
driver's libraries load their companions by name: the property-sheet extension
(keloext.so), the maintenance client (keloremon.so) and the resource modules
(zunareseng.so, ..., zunares.so). They are not part of the driver's record.
--monitor names the driver's language monitor; its library goes to C:\Windows\System32
and the monitor is added unless one of that name is installed already. The environment
is "Windows x64", the only one this machine has drivers for.
A file that another installed driver or monitor uses is never replaced by other contents:
the command then fails and names the file and its user. A failed command takes back the
files it copied. Driver and monitor names have 1 to 255 characters, none of them a control
character or a backslash.
)";

constexpr KnownOption kAddOptions[] = {{"name", true},    {"driver-file", true},     {"config-file", true}, {"data-file", true},
                                       {"monitor", true}, {"monitor-library", true}, {"environment", true}};

constexpr char kSystemFolder[] = "C:\\Windows\\System32";

int Usage(const std::string& problem) { return UsageError("driver add", problem); }

int Failure(const std::string& what) {
  std::fprintf(stderr, "kelo driver: %s\n", what.c_str());
  return kExitFailure;
}

int AddMain(Args allArgs) {
  std::vector<std::string_view> withoutDependents, args;
  std::vector<std::string_view> dependentFiles, systemFiles;
  std::string error;
  if (!RepeatedOptionTake(allArgs, "--dependent-file", &withoutDependents, &dependentFiles, &error) ||
      !RepeatedOptionTake(withoutDependents, "--system-file", &args, &systemFiles, &error)) {
    return Usage(error);
  }
  ParsedOptions options;
  if (!OptionsParse(args, kAddOptions, false, &options, &error)) return Usage(error);
  if (!options.words.empty()) return Usage("unexpected argument '" + std::string(options.words[0]) + "'");
  for (const char* required : {"name", "driver-file", "config-file", "data-file"}) {
    if (!options.Has(required)) return Usage(std::string("missing --") + required);
  }
  if (options.Has("monitor") != options.Has("monitor-library")) return Usage("--monitor and --monitor-library go together");
  for (const char* named : {"name", "monitor"}) {
    if (!options.Has(named)) continue;
    if (const std::string problem = DriverNameProblem(options.values[named]); !problem.empty()) {
      return Usage(NameShown(options.values[named]) + " cannot name a " + (named[0] == 'n' ? "driver" : "monitor") + ": " + problem);
    }
  }
  std::u16string environment = WideFromUtf8(options.Has("environment") ? options.values["environment"] : "Windows x64");

  char directory[512];
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory), sizeof directory, &needed)) {
    return Failure("no driver directory: " + SpoolErrorText(GetLastError()));
  }
  const std::string versionFolder = std::string(directory) + "\\3";
  DriverFileSet installed(options.values["name"], options.Has("monitor") ? options.values["monitor"] : std::string_view());
  std::u16string files[3];
  const char* fileOptions[3] = {"driver-file", "config-file", "data-file"};
  for (int i = 0; i < 3; ++i) {
    if (!options.Has(fileOptions[i])) continue;
    const std::string name = installed.Install(options.values[fileOptions[i]], versionFolder, &error);
    if (name.empty()) return Failure(error);
    files[i] = WideFromUtf8(name);
  }
  std::u16string dependents;  // a list of names, each ending in NUL, then one more NUL
  for (std::string_view file : dependentFiles) {
    const std::string name = installed.Install(file, versionFolder, &error);
    if (name.empty()) return Failure(error);
    dependents += WideFromUtf8(name) + u'\0';
  }
  dependents += u'\0';

  // The companions the driver's libraries load by name from the system folder.
  for (std::string_view file : systemFiles) {
    if (installed.Install(file, kSystemFolder, &error).empty()) return Failure(error);
  }

  std::u16string monitor = WideFromUtf8(options.Has("monitor") ? options.values["monitor"] : "");
  bool monitorAdded = false;
  if (!monitor.empty()) {
    const std::string library = installed.Install(options.values["monitor-library"], kSystemFolder, &error);
    if (library.empty()) return Failure(error);
    std::u16string libraryName = WideFromUtf8(library);
    MONITOR_INFO_2W info = {monitor.data(), environment.data(), libraryName.data()};
    if (AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&info))) {
      monitorAdded = true;
    } else if (GetLastError() != ERROR_PRINT_MONITOR_ALREADY_INSTALLED) {
      return Failure("cannot add the monitor: " + SpoolErrorText(GetLastError()));
    }
  }

  std::u16string name = WideFromUtf8(options.values["name"]);
  DRIVER_INFO_3W driver{};
  driver.cVersion = 3;
  driver.pName = name.data();
  driver.pEnvironment = environment.data();
  driver.pDriverPath = files[0].data();
  driver.pConfigFile = files[1].data();
  driver.pDataFile = files[2].data();
  driver.pDependentFiles = dependentFiles.empty() ? nullptr : dependents.data();
  driver.pMonitorName = monitor.empty() ? nullptr : monitor.data();
  if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver))) {
    const DWORD failure = GetLastError();
    // The monitor came with this driver: it goes again with it, before its library does.
    if (monitorAdded) DeleteMonitorW(nullptr, environment.data(), monitor.data());
    return Failure("cannot add the driver: " + SpoolErrorText(failure));
  }
  installed.Keep();
  return kExitOk;
}

constexpr Action kActions[] = {{"add", kAddUsage, AddMain}};

}  // namespace

extern const char kDriverUsage[] = R"(usage: kelo driver add --name NAME --driver-file FILE --config-file FILE --data-file FILE
                       [--dependent-file FILE]... [--system-file FILE]...
                       [--monitor NAME --monitor-library FILE] [--environment ENV]

  add      installs a version-3 printer driver, and its language monitor, on the machine
           under $KELO_ROOT.

`kelo driver add --help` tells more.
)";
extern const std::span<const Action> kDriverActions = kActions;

}  // namespace kelo::cli
