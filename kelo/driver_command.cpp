// `kelo driver`: installing a printer driver with its language monitor: from a driver package
// on the attached printers of its models, as Windows installs a package (`install`), or file
// by file, the files copied into the driver directory (and the monitor into the system
// folder), then the spooler told of them (`add`).
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "driver_file_set.h"
#include "command_dispatch.h"
#include "kelo_platform.h"
#include "options.h"
#include "print_settings.h"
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

constexpr char kInstallUsage[] = R"usage(usage: kelo driver install INF

Installs the printer driver package whose setup information file is INF (a host path, or a
drive path such as Z:\...\keloprn.inf) on the attached printers of its models, as Windows
installs a package for a plugged-in device (UpdateDriverForPlugAndPlayDevices): the package
is staged in the machine's driver store as C:\Windows\INF\oemN.inf (`pnputil /e` lists
it), its files are copied into the driver and system folders, its language monitor and its
driver are registered, and the USB port of each attached printer of a model gets a print
queue of the driver, named after the model ("RZ-T300", then "RZ-T300 (Copy 1)", ...), unless
the port has one already. It prints the queues it made and whether the machine needs a
restart to replace a file that a running program has loaded.
Without an attached printer of the package's models nothing changes and it fails. The build
makes the RZ-T300 package in build/<preset>/bin/keloprn_x64/keloprn.inf.
)usage";

constexpr char kSystemFolder[] = "C:\\Windows\\System32";

int Failure(const std::string& what);

// The devinstall lines the installation writes to the debugger output, which say why it
// refused a package.
class InstallProblems {
 public:
  InstallProblems() { KeloPlatformSetDebugSink(Receive, this); }
  ~InstallProblems() { KeloPlatformSetDebugSink(nullptr, nullptr); }
  InstallProblems(const InstallProblems&) = delete;
  InstallProblems& operator=(const InstallProblems&) = delete;
  // ": WHY (error 0xE0000003)", with the last error.
  std::string Text() const {
    char code[32];
    std::snprintf(code, sizeof code, "error 0x%08X", static_cast<unsigned>(GetLastError()));
    return text_.empty() ? std::string(" (") + code + ")" : ": " + text_ + " (" + code + ")";
  }

 private:
  static void Receive(const char* text, void* context) {
    std::string line = text;
    if (!line.starts_with("devinstall: ")) return;
    line = line.substr(12);
    while (!line.empty() && line.back() == '\n') line.pop_back();
    static_cast<InstallProblems*>(context)->text_ = line;
  }
  std::string text_;
};

struct PackageModels {
  std::vector<std::string> names, hardwareIds;
};

void ModelsRead(const KeloDriverPackage* package, void* context) {
  auto* models = static_cast<PackageModels*>(context);
  for (DWORD i = 0; i < package->modelCount; ++i) {
    models->names.emplace_back(package->modelNames[i]);
    models->hardwareIds.emplace_back(package->modelHardwareIds[i]);
  }
}

// The machine's print queues as "NAME" on PORT.
std::vector<std::pair<std::string, std::string>> QueuesList() {
  DWORD needed = 0, count = 0;
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  std::vector<std::pair<std::string, std::string>> queues;
  if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count)) return queues;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) queues.emplace_back(Utf8FromWide(info[i].pPrinterName), Utf8FromWide(info[i].pPortName));
  return queues;
}

int InstallMain(Args args) {
  ParsedOptions options;
  std::string error;
  if (!OptionsParse(args, {}, false, &options, &error)) return UsageError("driver install", error);
  if (options.words.size() != 1) return UsageError("driver install", options.words.empty() ? "missing INF" : "more than one INF");
  const std::string inf = ProfilePathForDriver(std::string(options.words[0]));
  InstallProblems problems;
  PackageModels models;
  if (!KeloPlatformReadDriverPackage(inf.c_str(), ModelsRead, &models)) {
    return Failure("cannot read " + std::string(options.words[0]) + problems.Text());
  }
  if (models.names.empty()) return Failure(std::string(options.words[0]) + " has no printer model for this machine (x64)");

  const auto before = QueuesList();
  const std::u16string infPath = WideFromUtf8(inf);
  bool installed = false, reboot = false;
  for (size_t i = 0; i < models.names.size(); ++i) {
    BOOL restart = FALSE;
    const std::u16string hardwareId = WideFromUtf8(models.hardwareIds[i]);
    if (UpdateDriverForPlugAndPlayDevicesW(nullptr, hardwareId.c_str(), infPath.c_str(), INSTALLFLAG_FORCE, &restart)) {
      std::printf("installed \"%s\" for the printers of hardware id %s\n", models.names[i].c_str(), models.hardwareIds[i].c_str());
      installed = true;
      reboot = reboot || restart;
    } else if (GetLastError() != ERROR_NO_SUCH_DEVINST) {
      return Failure("cannot install \"" + models.names[i] + "\"" + problems.Text());
    }
  }
  if (!installed) {
    std::string ids;
    for (const auto& id : models.hardwareIds) ids += (ids.empty() ? "" : ", ") + id;
    return Failure("no printer of the package's models is attached (hardware id " + ids + ")");
  }
  for (const auto& queue : QueuesList()) {
    if (std::find(before.begin(), before.end(), queue) == before.end()) {
      std::printf("queue \"%s\" on %s\n", queue.first.c_str(), queue.second.c_str());
    }
  }
  std::fputs(reboot ? "restart needed: a file in use is replaced when the machine starts again\n" : "no restart needed\n", stdout);
  return kExitOk;
}

constexpr KnownOption kAddOptions[] = {{"name", true},    {"driver-file", true},     {"config-file", true}, {"data-file", true},
                                       {"monitor", true}, {"monitor-library", true}, {"environment", true}};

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

constexpr Action kActions[] = {{"install", kInstallUsage, InstallMain}, {"add", kAddUsage, AddMain}};

}  // namespace

extern const char kDriverUsage[] = R"(usage: kelo driver install INF
       kelo driver add --name NAME --driver-file FILE --config-file FILE --data-file FILE
                       [--dependent-file FILE]... [--system-file FILE]...
                       [--monitor NAME --monitor-library FILE] [--environment ENV]

  install  installs a driver package (its setup information file INF) on the attached
           printers of its models, with a print queue for each, as Windows does.
  add      installs a version-3 printer driver, and its language monitor, on the machine
           under $KELO_ROOT, file by file.

`kelo driver install --help` and `kelo driver add --help` tell more.
)";
extern const std::span<const Action> kDriverActions = kActions;

}  // namespace kelo::cli
