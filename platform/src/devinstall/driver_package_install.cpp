/*
 * Installs a printer driver package on the present devices of a hardware id. It reads the INF, the
 * model and the model's file list, finds each file in the package folder, and, unless forced,
 * drops devices already holding a driver that is as new. It then stages the package, places its
 * files, registers the driver with the spooler, ensures a queue on each device's port and records
 * the devices against the staged package. Every refusal check comes before DriverStoreStage, so a
 * refused install leaves the store untouched. Errors go to the debugger output through Failure.
 */
#include "devinstall/driver_package_install.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "devinstall/device_match.h"
#include "devinstall/driver_package_store.h"
#include "devinstall/package_file_place.h"
#include "devinstall/print_queue_setup.h"
#include "devinstall/printer_package.h"
#include "machine/path_map.h"
#include "text/utf.h"
#include "win32/debug.h"
#include "win32/errors.h"
#include "win32/newdev.h"
#include "win32/setupapi.h"

namespace kelo::platform {
namespace {

// Returns the error unchanged, so a caller can write `return Failure(...)`.
DWORD Failure(DWORD error, const std::string& text) {
  OutputDebugStringA(("devinstall: " + text + "\n").c_str());
  return error;
}

DWORD Failure(const InfProblem& problem) { return Failure(problem.error, problem.text); }

// A text shorter than the suffix never matches.
bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && InfNamesEqual(text.substr(text.size() - suffix.size()), suffix);
}

// The error_code overload turns a missing or unreadable path into false instead of an exception.
bool IsFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// The package file behind a copy, relative to the INF's folder: its name, or for a library
// "x.dll" the host's "x.so".
std::optional<std::string> SourceFind(const std::string& packageFolder, const PackageFileCopy& file) {
  // The returned path keeps the subfolder prefix, so it stays relative to the INF's folder, and
  // both staging and placing rely on that.
  const std::string prefix = file.sourceFolder.empty() ? "" : file.sourceFolder + "/";
  std::vector<std::string> spellings{file.sourceName};
  // "x.dll" is tried first, then "x.so" with the same stem; "Render.DLL" is also tried as
  // "Render.so".
  if (EndsWithIgnoringCase(file.sourceName, ".dll")) spellings.push_back(file.sourceName.substr(0, file.sourceName.size() - 4) + ".so");
  for (const auto& name : spellings) {
    if (IsFile(packageFolder + "/" + prefix + name)) return prefix + name;
  }
  return std::nullopt;
}

// The name a file gets in its folder: a library from a host "x.so" stays "x.so", the file
// LoadLibrary("x.dll") loads.
std::string TargetName(const PackageFileCopy& file, const std::string& source) {
  // The source test is case-sensitive. A target "render.dll" found as "bin/render.so" becomes
  // "render.so", while a source found as ".dll" keeps the target name.
  if (source.ends_with(".so") && EndsWithIgnoringCase(file.targetName, ".dll")) {
    return file.targetName.substr(0, file.targetName.size() - 4) + ".so";
  }
  return file.targetName;
}

// The package a device was installed from, read again from its staged INF.
std::optional<PrinterPackage> InstalledPackageOf(const std::vector<StoredPackage>& store, const std::u16string& instance) {
  // Takes the first package, in store order, whose device list holds the instance. If that
  // package's INF cannot be reread, the search goes on to later packages.
  for (const auto& stored : store) {
    if (std::none_of(stored.devices.begin(), stored.devices.end(),
                     [&](const std::u16string& device) { return Utf16EqualsIgnoringCase(device, instance); })) {
      continue;
    }
    InfFile inf;
    PrinterPackage package;
    InfProblem ignored;
    const auto host = PathMapToHost(std::string_view(DriverStoreInfPath(stored.publishedName)));
    if (host && InfFileLoad(*host, &inf, &ignored) && PrinterPackageRead(inf, &package, &ignored)) return package;
  }
  return std::nullopt;
}

// The devices now installed from `stored`, no longer from any other package.
DWORD DevicesRecord(StoredPackage stored, const std::vector<MatchedDevice>& devices) {
  auto isOurs = [&](const std::u16string& instance) {
    return std::any_of(devices.begin(), devices.end(),
                       [&](const MatchedDevice& d) { return Utf16EqualsIgnoringCase(d.instance, instance); });
  };
  // Each other package that loses one of these devices is rewritten. Only the write result for
  // `stored` is returned.
  for (auto other : DriverStoreList()) {
    if (other.publishedName == stored.publishedName || std::none_of(other.devices.begin(), other.devices.end(), isOurs)) continue;
    std::erase_if(other.devices, isOurs);
    DriverStoreDevicesSet(other);
  }
  // Erasing before appending keeps a reinstalled device listed once. For example, [A,B] installed
  // on B and C becomes [A,B,C].
  std::erase_if(stored.devices, isOurs);
  for (const auto& device : devices) stored.devices.push_back(device.instance);
  return DriverStoreDevicesSet(stored);
}

}  // namespace

// Cleared first so it reads false on every error path.
DWORD DriverPackageInstall(std::u16string_view hardwareId, std::u16string_view infPath, DWORD flags, bool* rebootNeeded) {
  *rebootNeeded = false;
  const auto infHost = PathMapToHost(infPath);
  if (!infHost || !IsFile(*infHost)) return Failure(ERROR_FILE_NOT_FOUND, "no INF file " + Utf8FromUtf16(infPath));
  InfFile inf;
  PrinterPackage package;
  InfProblem problem;
  if (!InfFileLoad(*infHost, &inf, &problem) || !PrinterPackageRead(inf, &package, &problem)) return Failure(problem);

  std::vector<MatchedDevice> devices = DevicesWithHardwareId(hardwareId);
  if (devices.empty()) return Failure(ERROR_NO_SUCH_DEVINST, "no present device has the hardware id " + Utf8FromUtf16(hardwareId));
  // A model is found only after at least one present device matched.
  const PrinterModel* model = PrinterModelFind(package, Utf8FromUtf16(hardwareId));
  if (!model) return Failure(ERROR_NO_COMPAT_DRIVERS, inf.fileName + " has no model of the hardware id " + Utf8FromUtf16(hardwareId));
  PrinterInstall install;
  if (!PrinterInstallRead(inf, *model, &install, &problem)) return Failure(problem);

  const std::string packageFolder = std::filesystem::path(*infHost).parent_path().string();
  std::vector<std::string> sources;
  // sources[i] pairs with install.files[i]; the copy and target-name loop below relies on that
  // order.
  for (const auto& file : install.files) {
    auto source = SourceFind(packageFolder, file);
    if (!source) return Failure(ERROR_FILE_NOT_FOUND, inf.fileName + ": the package has no file " + file.sourceName);
    sources.push_back(std::move(*source));
  }

  if (!(flags & INSTALLFLAG_FORCE)) {
    // A device keeps a driver that is as new as this one.
    const std::vector<StoredPackage> store = DriverStoreList();
    // Uses one store snapshot. Devices with no known installed package, or an older one, remain.
    std::erase_if(devices, [&](const MatchedDevice& device) {
      const auto installed = InstalledPackageOf(store, device.instance);
      return installed && !PrinterPackageIsOlder(*installed, package);
    });
    if (devices.empty()) return Failure(ERROR_NO_MORE_ITEMS, "every device already has a driver as new as " + inf.fileName + "'s");
  }

  StoredPackage stored;
  // Staging happens even with INSTALLFLAG_READONLY.
  if (DWORD error = DriverStoreStage(*infHost, sources, &stored); error != ERROR_SUCCESS) {
    return Failure(error, "cannot stage " + inf.fileName + " in the driver store");
  }
  if (!(flags & INSTALLFLAG_READONLY)) {
    // Files are copied from the staged copy in the store, not from the INF's folder.
    const std::string storeHost = PathMapToHost(std::string_view(stored.storeFolder)).value_or("");
    for (size_t i = 0; i < install.files.size(); ++i) {
      const std::string target = install.files[i].folder + "\\" + TargetName(install.files[i], sources[i]);
      // A file replaced at restart does not stop the loop. On kFailed, the files already placed
      // and the staged package remain.
      switch (PackageFilePlace(storeHost + "/" + sources[i], target)) {
        case PlaceResult::kAtRestart: *rebootNeeded = true; break;
        case PlaceResult::kFailed: return Failure(GetLastError(), "cannot copy " + target);
        case PlaceResult::kPlaced:
        case PlaceResult::kUnchanged: break;
      }
    }
  }
  if (DWORD error = PrintDriverRegister(model->name, install); error != ERROR_SUCCESS) {
    return Failure(error, "the spooler refused the driver \"" + model->name + "\"");
  }
  const std::u16string driverName = Utf16FromUtf8(model->name);
  for (const auto& device : devices) {
    // A device without a port gets no queue but is still recorded.
    if (device.portName.empty()) continue;
    DWORD error = ERROR_SUCCESS;
    // Only an empty queue name together with a set error counts as a failure.
    if (PrintQueueEnsure(driverName, device.portName, &error).empty() && error != ERROR_SUCCESS) {
      return Failure(error, "cannot add a print queue on " + Utf8FromUtf16(device.portName));
    }
  }
  return DevicesRecord(stored, devices);
}

}  // namespace kelo::platform
