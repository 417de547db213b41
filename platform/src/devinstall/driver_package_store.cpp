/*
 * Keeps the staged driver packages. Each package has its INF written as oemN.inf in the INF
 * folder, a repository folder whose name comes from the INF's hash, and a registry record per
 * published name holding OriginalName, StoreFolder and the Devices list. Listing joins records
 * with the INF files still present, staging reuses a package whose INF bytes are identical, and
 * removal deletes the files and then the record. Windows paths become host paths through
 * PathMapToHost.
 */
#include "devinstall/driver_package_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "devinstall/inf_file.h"
#include "machine/path_map.h"
#include "text/utf.h"
#include "win32/errors.h"
#include "win32/registry.h"

namespace kelo::platform {
namespace {

constexpr char16_t kPackagesKey[] = u"SOFTWARE\\KeloPlatform\\DriverPackages";
constexpr char kInfFolder[] = "C:\\Windows\\INF";
constexpr char kRepository[] = "C:\\Windows\\System32\\DriverStore\\FileRepository";
// Claiming gives up after oem9999.inf, which matches the four-digit limit of
// DriverStorePublishedNumber.
constexpr unsigned kMaxPublishedNumber = 9999;

// Gives an empty string when the path has no host mapping.
std::string HostOf(const std::string& windowsPath) { return PathMapToHost(std::string_view(windowsPath)).value_or(""); }

std::optional<std::string> FileRead(const std::string& hostPath) {
  std::ifstream file(hostPath, std::ios::binary);
  if (!file) return std::nullopt;
  std::string bytes;
  char block[65536];
  while (file.read(block, sizeof block) || file.gcount() > 0) bytes.append(block, static_cast<size_t>(file.gcount()));
  return bytes;
}

// A name for the package's store folder that changes with its INF: "keloprn.inf_amd64_" and
// 16 hex digits of the INF's FNV-1a hash.
std::string StoreFolderName(const std::string& originalName, const std::string& infBytes) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : infBytes) hash = (hash ^ c) * 0x100000001b3ull;
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  std::string name = originalName;
  // Only ASCII letters are lowered. "KeloPrn.INF" gives "keloprn.inf_amd64_" followed by 16
  // digits, and the same bytes always give the same folder.
  for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return name + "_amd64_" + digits;
}

// Creating opens the key for query and set, while opening only queries. Any failure gives nullptr.
HKEY RecordOpen(std::string_view publishedName, bool create) {
  const std::u16string path = std::u16string(kPackagesKey) + u"\\" + Utf16FromUtf8(publishedName);
  HKEY key = nullptr;
  const LSTATUS status = create ? RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                                  KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr)
                                : RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, &key);
  return status == ERROR_SUCCESS ? key : nullptr;
}

std::u16string ValueRead(HKEY key, const char16_t* name) {
  DWORD type = 0, size = 0;
  // The first call only asks the size, and any type other than REG_SZ or REG_MULTI_SZ gives an
  // empty string.
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || (type != REG_SZ && type != REG_MULTI_SZ)) return {};
  std::u16string data(size / sizeof(char16_t), u'\0');
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS) return {};
  // Trims to the size the second call reports. The stored terminating NULs stay in the result.
  data.resize(size / sizeof(char16_t));
  return data;
}

// Writes size+1 characters so the NUL from c_str is stored. For a Devices list whose entries each
// end in NUL, this adds the final double NUL, and an empty list stores a single NUL.
LSTATUS ValueWrite(HKEY key, const char16_t* name, DWORD type, const std::u16string& data) {
  return RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(data.c_str()),
                        static_cast<DWORD>((data.size() + 1) * sizeof(char16_t)));
}

std::optional<StoredPackage> RecordRead(const std::string& publishedName) {
  HKEY key = RecordOpen(publishedName, false);
  if (!key) return std::nullopt;
  StoredPackage package{
      publishedName, Utf8FromUtf16(ValueRead(key, u"OriginalName").c_str()), Utf8FromUtf16(ValueRead(key, u"StoreFolder").c_str()), {}};
  const std::u16string devices = ValueRead(key, u"Devices");
  for (size_t start = 0; start < devices.size();) {
    const size_t end = std::min(devices.find(u'\0', start), devices.size());
    if (end > start) package.devices.push_back(devices.substr(start, end - start));
    start = end + 1;
  }
  RegCloseKey(key);
  // The record names the folder that removal deletes: only a folder of the repository is taken.
  const std::string prefix = std::string(kRepository) + "\\";
  const std::string folderName = package.storeFolder.size() > prefix.size() ? package.storeFolder.substr(prefix.size()) : "";
  // The prefix is compared without regard to case. "...\FileRepository\x_amd64_1" passes, while
  // "...\FileRepository\..\x", an empty name, "." or ".." are refused, as is an empty
  // OriginalName.
  if (package.originalName.empty() || !InfNamesEqual(package.storeFolder.substr(0, prefix.size()), prefix) ||
      folderName.find_first_of("\\/:") != std::string::npos || folderName.empty() || folderName == "." || folderName == "..") {
    return std::nullopt;
  }
  return package;
}

// Each value is written only after the one before it succeeded. Any failure to open reports
// ERROR_ACCESS_DENIED.
DWORD RecordWrite(const StoredPackage& package) {
  HKEY key = RecordOpen(package.publishedName, true);
  if (!key) return ERROR_ACCESS_DENIED;
  std::u16string devices;
  for (const auto& device : package.devices) devices += device + u'\0';
  LSTATUS status = ValueWrite(key, u"OriginalName", REG_SZ, Utf16FromUtf8(package.originalName));
  if (status == ERROR_SUCCESS) status = ValueWrite(key, u"StoreFolder", REG_SZ, Utf16FromUtf8(package.storeFolder));
  if (status == ERROR_SUCCESS) status = ValueWrite(key, u"Devices", REG_MULTI_SZ, devices);
  RegCloseKey(key);
  return static_cast<DWORD>(status);
}

// Writes the INF as the lowest free oemN.inf, claimed by creating it exclusively so that
// two installations never take the same number.
std::optional<std::string> PublishedNameClaim(const std::string& bytes) {
  std::error_code ignored;
  // Errors are ignored here; if the folder is missing, the open below fails without EEXIST and the
  // claim gives up.
  std::filesystem::create_directories(HostOf(kInfFolder), ignored);
  for (unsigned number = 0; number <= kMaxPublishedNumber; ++number) {
    const std::string name = "oem" + std::to_string(number) + ".inf";
    // O_EXCL makes the create atomic, so an existing oemN.inf fails with EEXIST and the next
    // number is tried.
    const int fd = open(HostOf(DriverStoreInfPath(name)).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    if (written) return name;
    // After a short write the file is removed so the number is free again.
    unlink(HostOf(DriverStoreInfPath(name)).c_str());
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::string DriverStoreInfPath(std::string_view publishedName) { return std::string(kInfFolder) + "\\" + std::string(publishedName); }

// Needs at least "oem", one to four digits and ".inf", case ignored. "OEM12.INF" gives 12, and
// "oem12345.inf" gives nothing.
std::optional<unsigned> DriverStorePublishedNumber(std::string_view name) {
  if (name.size() < 8 || !InfNamesEqual(name.substr(0, 3), "oem") || !InfNamesEqual(name.substr(name.size() - 4), ".inf"))
    return std::nullopt;
  const std::string_view digits = name.substr(3, name.size() - 7);
  if (digits.empty() || digits.size() > 4 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return static_cast<unsigned>(std::stoul(std::string(digits)));
}

std::vector<StoredPackage> DriverStoreList() {
  std::vector<StoredPackage> packages;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPackagesKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return packages;
  for (DWORD index = 0;; ++index) {
    WCHAR name[256];
    DWORD length = 256;
    if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    const std::string published = Utf8FromUtf16(std::u16string_view(name, length));
    // Subkeys with other names are skipped, which also lets the sort below dereference every
    // number.
    if (!DriverStorePublishedNumber(published)) continue;
    auto package = RecordRead(published);
    std::error_code error;
    // A record that fails the checks or has no INF file on disk is left out.
    if (package && std::filesystem::is_regular_file(HostOf(DriverStoreInfPath(published)), error)) packages.push_back(std::move(*package));
  }
  RegCloseKey(key);
  // Sorts by number, not by text, so oem10.inf comes after oem9.inf.
  std::sort(packages.begin(), packages.end(), [](const StoredPackage& a, const StoredPackage& b) {
    return *DriverStorePublishedNumber(a.publishedName) < *DriverStorePublishedNumber(b.publishedName);
  });
  return packages;
}

// Rebuilds the whole list on each call and compares without regard to case.
std::optional<StoredPackage> DriverStoreFind(std::string_view publishedName) {
  for (auto& package : DriverStoreList()) {
    if (InfNamesEqual(package.publishedName, publishedName)) return package;
  }
  return std::nullopt;
}

DWORD DriverStoreStage(const std::string& infHostPath, const std::vector<std::string>& files, StoredPackage* stored) {
  const auto bytes = FileRead(infHostPath);
  if (!bytes) return ERROR_FILE_NOT_FOUND;
  const std::filesystem::path infPath(infHostPath);
  const std::string originalName = infPath.filename().string();
  std::optional<StoredPackage> same;
  for (auto& package : DriverStoreList()) {
    // Compares the whole bytes of each staged INF; the first match in numeric order wins.
    if (!same && FileRead(HostOf(DriverStoreInfPath(package.publishedName))) == bytes) same = std::move(package);
  }
  bool claimed = false;
  if (!same) {
    // Claiming also writes the INF as oemN.inf, and the folder name comes from the hash.
    const auto name = PublishedNameClaim(*bytes);
    if (!name) return ERROR_ACCESS_DENIED;
    same = StoredPackage{*name, originalName, std::string(kRepository) + "\\" + StoreFolderName(originalName, *bytes), {}};
    claimed = true;
  }
  // The files again each time: a package of the same INF may carry rebuilt files.
  const std::string folder = HostOf(same->storeFolder);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // One error_code gathers every step, so the first failure skips the remaining copies.
  std::filesystem::copy_file(infHostPath, folder + "/" + originalName, std::filesystem::copy_options::overwrite_existing, error);
  for (const std::string& file : files) {
    if (error) break;
    const std::filesystem::path target = folder + "/" + file;
    std::filesystem::create_directories(target.parent_path(), error);
    if (!error) std::filesystem::copy_file(infPath.parent_path() / file, target, std::filesystem::copy_options::overwrite_existing, error);
  }
  // Any copy failure is reported as ERROR_FILE_NOT_FOUND.
  DWORD status = error ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS;
  // Only a new package gets a record; a reused one keeps its record and devices.
  if (status == ERROR_SUCCESS && claimed) status = RecordWrite(*same);
  if (status != ERROR_SUCCESS) {
    // Cleanup happens only for a new claim; a reused package keeps its folder even when the copy
    // failed.
    if (claimed) {
      std::filesystem::remove_all(folder, error);
      std::filesystem::remove(HostOf(DriverStoreInfPath(same->publishedName)), error);
    }
    return status;
  }
  *stored = std::move(*same);
  return ERROR_SUCCESS;
}

DWORD DriverStoreDevicesSet(const StoredPackage& package) { return RecordWrite(package); }

// A missing INF is not an error for std::filesystem::remove, but a failure to remove it stops the
// removal before anything else is deleted.
DWORD DriverStoreRemove(const StoredPackage& package) {
  std::error_code error;
  std::filesystem::remove(HostOf(DriverStoreInfPath(package.publishedName)), error);
  if (error) return ERROR_ACCESS_DENIED;
  // The precompiled form Windows keeps beside an INF, should one be there.
  std::string pnf = DriverStoreInfPath(package.publishedName);
  // Swaps the trailing "inf" for "pnf", so oem3.inf becomes oem3.pnf.
  pnf.replace(pnf.size() - 3, 3, "pnf");
  std::filesystem::remove(HostOf(pnf), error);
  std::filesystem::remove_all(HostOf(package.storeFolder), error);
  const std::u16string path = std::u16string(kPackagesKey) + u"\\" + Utf16FromUtf8(package.publishedName);
  // The result of the key delete is ignored; removal reports success once the INF is gone.
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, path.c_str());
  return ERROR_SUCCESS;
}

}  // namespace kelo::platform
