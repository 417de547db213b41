// The stand-in's own view of driver packages for tools on Linux (the pnputil stand-in, kelo):
// what an INF says of itself, and the packages the driver store holds.
#include <vector>

#include "devinstall/driver_package_store.h"
#include "devinstall/printer_package.h"
#include "kelo_platform.h"
#include "machine/path_map.h"

using namespace kelo::platform;

namespace {

// Reads a package INF with every model's install section; false with the problem told and
// its error the last error.
bool PackageRead(const std::string& windowsPath, InfFile* inf, PrinterPackage* package) {
  InfProblem problem;
  const auto host = PathMapToHost(std::string_view(windowsPath));
  if (!host) problem = {ERROR_PATH_NOT_FOUND, windowsPath + ": no such place on this machine"};
  if (!host || !InfFileLoad(*host, inf, &problem) || !PrinterPackageRead(*inf, package, &problem)) return InfProblemReport(problem);
  for (const auto& model : package->models) {
    PrinterInstall install;
    if (!PrinterInstallRead(*inf, model, &install, &problem)) return InfProblemReport(problem);
  }
  return true;
}

void Visit(const PrinterPackage& package, const std::string& publishedName, const std::string& originalName,
           KeloDriverPackageVisitor visitor, void* context) {
  std::vector<const char*> names, ids;
  for (const auto& model : package.models) {
    names.push_back(model.name.c_str());
    ids.push_back(model.hardwareIds.front().c_str());
  }
  const KeloDriverPackage view = {publishedName.c_str(),
                                  originalName.c_str(),
                                  package.provider.c_str(),
                                  package.className.c_str(),
                                  package.driverDate.c_str(),
                                  package.driverVersion.c_str(),
                                  names.data(),
                                  ids.data(),
                                  static_cast<DWORD>(names.size())};
  visitor(&view, context);
}

}  // namespace

extern "C" {

KELO_IMPORT BOOL KeloPlatformReadDriverPackage(const char* windowsPath, KeloDriverPackageVisitor visitor, void* context) {
  if (!windowsPath || !visitor) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  InfFile inf;
  PrinterPackage package;
  if (!PackageRead(windowsPath, &inf, &package)) return FALSE;
  Visit(package, "", inf.fileName, visitor, context);
  return TRUE;
}

KELO_IMPORT DWORD KeloPlatformListDriverPackages(KeloDriverPackageVisitor visitor, void* context) {
  if (!visitor) return 0;
  DWORD visited = 0;
  for (const auto& stored : DriverStoreList()) {
    InfFile inf;
    PrinterPackage package;
    if (!PackageRead(DriverStoreInfPath(stored.publishedName), &inf, &package)) continue;
    Visit(package, stored.publishedName, stored.originalName, visitor, context);
    ++visited;
  }
  return visited;
}

}  // extern "C"
