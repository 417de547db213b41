// A printer driver INF read as a package: its [Version], the models it offers this machine
// (x64: a [Manufacturer] models section decorated NTamd64, or an undecorated one), and what
// a model's install section copies and registers. Every directive outside that subset is
// refused, so that a package never installs half of what it says.
#pragma once

#include <string>
#include <vector>

#include "devinstall/inf_file.h"

namespace kelo::platform {

struct PrinterModel {
  std::string name;
  std::string installSection;
  std::vector<std::string> hardwareIds;
};

struct PrinterPackage {
  std::string provider;
  std::string className;
  std::string driverDate;     // mm/dd/yyyy
  std::string driverVersion;  // w.x.y.z, or empty
  std::vector<PrinterModel> models;
};

// One file a model's install copies.
struct PackageFileCopy {
  std::string targetName;    // as the INF names it ("keloprn.dll")
  std::string sourceName;    // in the package folder
  std::string sourceFolder;  // relative to the INF's folder, "/"-separated; empty for the INF's own
  std::string folder;        // the Windows folder it goes to
};

struct PrinterInstall {
  std::string driverFile;
  std::string configFile;
  std::string dataFile;
  std::string helpFile;
  std::string defaultDataType;
  std::string monitorName;  // empty: no language monitor
  std::string monitorLibrary;
  std::vector<PackageFileCopy> files;
  std::vector<std::string> dependentFiles;  // the other files of the driver folder
};

bool PrinterPackageRead(const InfFile& inf, PrinterPackage* package, InfProblem* problem);

// The model that names this hardware id (case ignored); null when none does.
const PrinterModel* PrinterModelFind(const PrinterPackage& package, std::string_view hardwareId);

bool PrinterInstallRead(const InfFile& inf, const PrinterModel& model, PrinterInstall* install, InfProblem* problem);

// Whether `a` is an older driver than `b` by date, then version.
bool PrinterPackageIsOlder(const PrinterPackage& a, const PrinterPackage& b);

}  // namespace kelo::platform
