// The machine's driver store: each staged package's INF as C:\Windows\INF\oemN.inf (the
// lowest free N), its files in a folder of C:\Windows\System32\DriverStore\FileRepository,
// and the devices installed from it, recorded under
// HKLM\SOFTWARE\KeloPlatform\DriverPackages\oemN.inf (a key of the stand-in, not of Windows).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win32/base.h"

namespace kelo::platform {

struct StoredPackage {
  std::string publishedName;  // "oem3.inf"
  std::string originalName;   // "keloprn.inf"
  std::string storeFolder;    // Windows path
  std::vector<std::u16string> devices;
};

// Stages the INF at `infHostPath` with its files (paths relative to the INF's folder): a
// package whose INF is already staged with the same bytes keeps its published name and gets
// its files again. ERROR_SUCCESS or the error that stopped it (nothing is left half-staged).
DWORD DriverStoreStage(const std::string& infHostPath, const std::vector<std::string>& files, StoredPackage* stored);

// The staged packages in published-name order.
std::vector<StoredPackage> DriverStoreList();
std::optional<StoredPackage> DriverStoreFind(std::string_view publishedName);

// Records the devices installed from the package.
DWORD DriverStoreDevicesSet(const StoredPackage& package);

// Removes the package's INF, its store folder and its record.
DWORD DriverStoreRemove(const StoredPackage& package);

// "C:\Windows\INF\oemN.inf" of a published name.
std::string DriverStoreInfPath(std::string_view publishedName);

// The number N of a published name "oemN.inf" (case ignored); nothing for another name.
std::optional<unsigned> DriverStorePublishedNumber(std::string_view name);

}  // namespace kelo::platform
