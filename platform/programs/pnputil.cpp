// The stand-in of the system's driver-package tool: `pnputil /e` lists the packages of the
// machine's driver store, one block a package, in the layout the Windows tool prints.
#include <cstdio>
#include <cstring>
#include <string>

#include "kelo_platform.h"

namespace {

constexpr char kUsage[] = R"(PnP Utility

Usage:
pnputil.exe /e

  /e    lists the third-party driver packages of the driver store

Example:
pnputil.exe /e
)";

// The class descriptions the tool shows for the setup classes packages name.
struct ClassDescription {
  const char* name;
  const char* description;
};
constexpr ClassDescription kClasses[] = {{"Printer", "Printers"}};

const char* ClassShown(const char* name) {
  for (const auto& known : kClasses) {
    if (strcasecmp(known.name, name) == 0) return known.description;
  }
  return name;
}

// Each label is padded so that the values start in one column.
void PackagePrint(const KeloDriverPackage* package, void*) {
  std::string dateAndVersion = package->driverDate;
  if (*package->driverVersion) dateAndVersion += std::string(" ") + package->driverVersion;
  std::printf("Published name :            %s\n", package->publishedName);
  std::printf("Driver package provider :   %s\n", package->provider);
  std::printf("Class :                     %s\n", ClassShown(package->className));
  std::printf("Driver date and version :   %s\n", dateAndVersion.c_str());
  // The machine checks no signatures: every package is as an unsigned one.
  std::printf("Signer name :               (not digitally signed)\n\n");
}

bool IsSwitch(const char* arg, char letter) {
  return (arg[0] == '/' || arg[0] == '-') && (arg[1] == letter || arg[1] == letter - 32) && arg[2] == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (IsSwitch(argv[1], '?') || IsSwitch(argv[1], 'h'))) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 2 || !IsSwitch(argv[1], 'e')) {
    std::fputs(kUsage, stdout);
    return 1;
  }
  std::printf("PnP Utility\n\n");
  KeloPlatformListDriverPackages(PackagePrint, nullptr);
  return 0;
}
