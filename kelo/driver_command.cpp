// `kelo driver`: installing a printer driver, with its language monitor, as a driver package
// would on Windows: the files are copied into the driver directory (and the monitor into the
// system folder), then the spooler is told of them.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "kelo_platform.h"
#include "options.h"
#include "subcommand.h"
#include "wide_text.h"

namespace kelo::cli {
namespace {

constexpr char kDriverHelp[] = R"(usage: kelo driver add --name NAME --driver-file FILE [--config-file FILE] --data-file FILE
                       [--dependent-file FILE]... [--monitor NAME --monitor-library FILE]
                       [--environment ENV]

Installs a version-3 printer driver on the machine under $KELO_ROOT. The files are host
files; they are copied into the spooler's driver directory (C:\Windows\System32\spool\
drivers\x64\3) and a library (x.so) is registered under its Windows name (x.dll).
--config-file is the printer interface library; a driver without one names its graphics
library there too (the spooler requires a configuration file and finds no DrvPrinterEvent).
--dependent-file, as often as needed, adds a further file of the driver (a colour profile, ...)
copied there the same way.
--monitor names the driver's language monitor; its library goes to C:\Windows\System32
and the monitor is added unless one of that name is installed already. The environment
is "Windows x64", the only one this machine has drivers for.
)";

constexpr KnownOption kAddOptions[] = {{"name", true},    {"driver-file", true},     {"config-file", true}, {"data-file", true},
                                       {"monitor", true}, {"monitor-library", true}, {"environment", true}};

int Usage(const std::string& error) {
  std::fprintf(stderr, "kelo driver: %s\n(kelo driver --help tells more)\n", error.c_str());
  return kExitUsage;
}

int Failure(const std::string& what) {
  std::fprintf(stderr, "kelo driver: %s\n", what.c_str());
  return kExitFailure;
}

// The Windows file name a host file has on the machine: a library "x.so" is "x.dll".
std::string WindowsFileName(const std::filesystem::path& hostFile) {
  const std::string name = hostFile.filename().string();
  return hostFile.extension() == ".so" ? hostFile.stem().string() + ".dll" : name;
}

// Copies a host file into a Windows folder of the machine; its Windows name, or "" with `error`.
std::string FileInstall(std::string_view hostFile, const std::string& windowsFolder, std::string* error) {
  const std::filesystem::path source(hostFile);
  char folder[4096];
  const size_t length = KeloPlatformMapPath(windowsFolder.c_str(), folder, sizeof folder);
  std::error_code failure;
  if (length == 0 || !std::filesystem::is_regular_file(source, failure)) {
    *error = "no file " + std::string(hostFile);
    return "";
  }
  std::filesystem::create_directories(folder, failure);
  // The host name in lower case, as the machine keeps every path.
  std::string target = source.filename().string();
  for (char& c : target) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (!std::filesystem::copy_file(source, std::string(folder) + "/" + target, std::filesystem::copy_options::overwrite_existing, failure)) {
    *error = "cannot copy " + std::string(hostFile) + ": " + failure.message();
    return "";
  }
  return WindowsFileName(source);
}

// Takes every `--dependent-file FILE` (or `=FILE`) out of `args`, the one option that repeats.
bool DependentFilesTake(Args args, std::vector<std::string_view>* rest, std::vector<std::string_view>* files) {
  constexpr std::string_view kOption = "--dependent-file";
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--") {
      rest->insert(rest->end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
      break;
    }
    if (args[i] == kOption) {
      if (i + 1 >= args.size()) return false;
      files->push_back(args[++i]);
    } else if (args[i].starts_with(kOption) && args[i][kOption.size()] == '=') {
      files->push_back(args[i].substr(kOption.size() + 1));
    } else {
      rest->push_back(args[i]);
    }
  }
  return true;
}

int AddMain(Args allArgs) {
  std::vector<std::string_view> args;
  std::vector<std::string_view> dependentFiles;
  if (!DependentFilesTake(allArgs, &args, &dependentFiles)) return Usage("--dependent-file needs a value");
  ParsedOptions options;
  std::string error;
  if (!OptionsParse(args, kAddOptions, false, &options, &error)) return Usage(error);
  if (!options.words.empty()) return Usage("unexpected argument '" + std::string(options.words[0]) + "'");
  for (const char* required : {"name", "driver-file", "data-file"}) {
    if (!options.Has(required)) return Usage(std::string("add needs --") + required);
  }
  if (options.Has("monitor") != options.Has("monitor-library")) return Usage("--monitor and --monitor-library go together");
  std::u16string environment = WideFromUtf8(options.Has("environment") ? options.values["environment"] : "Windows x64");

  char directory[512];
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory), sizeof directory, &needed)) {
    return Failure("no driver directory: " + SpoolErrorText(GetLastError()));
  }
  const std::string versionFolder = std::string(directory) + "\\3";
  std::u16string files[3];
  const char* fileOptions[3] = {"driver-file", "config-file", "data-file"};
  for (int i = 0; i < 3; ++i) {
    if (!options.Has(fileOptions[i])) continue;
    const std::string name = FileInstall(options.values[fileOptions[i]], versionFolder, &error);
    if (name.empty()) return Failure(error);
    files[i] = WideFromUtf8(name);
  }
  if (files[1].empty()) files[1] = files[0];
  std::u16string dependents;  // a list of names, each ending in NUL, then one more NUL
  for (std::string_view file : dependentFiles) {
    const std::string name = FileInstall(file, versionFolder, &error);
    if (name.empty()) return Failure(error);
    dependents += WideFromUtf8(name) + u'\0';
  }
  dependents += u'\0';

  std::u16string monitor = WideFromUtf8(options.Has("monitor") ? options.values["monitor"] : "");
  if (!monitor.empty()) {
    const std::string library = FileInstall(options.values["monitor-library"], "C:\\Windows\\System32", &error);
    if (library.empty()) return Failure(error);
    std::u16string libraryName = WideFromUtf8(library);
    MONITOR_INFO_2W info = {monitor.data(), environment.data(), libraryName.data()};
    if (!AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)) && GetLastError() != ERROR_PRINT_MONITOR_ALREADY_INSTALLED) {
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
    return Failure("cannot add the driver: " + SpoolErrorText(GetLastError()));
  }
  return kExitOk;
}

}  // namespace

int DriverMain(Args args) {
  if (args.empty() || args[0] == "--help" || args[0] == "help") {
    std::fputs(kDriverHelp, args.empty() ? stderr : stdout);
    return args.empty() ? kExitUsage : kExitOk;
  }
  if (args[0] == "add") return AddMain(args.subspan(1));
  return Usage("unknown command '" + std::string(args[0]) + "'");
}

}  // namespace kelo::cli
