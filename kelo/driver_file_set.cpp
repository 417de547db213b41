/*
 * Copies a driver's host files into Windows folders of the machine, and undoes those copies unless
 * the set is kept. Install maps the folder and leaves identical files alone. It refuses to
 * overwrite a file that another installed driver or monitor lists, and otherwise moves the old
 * file aside to NAME.previous before copying. The destructor removes created files and renames
 * each .previous back, while Keep instead deletes the .previous copies. The table of users is read
 * from the spooler once, on the first differing file.
 */
#include "driver_file_set.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "kelo_platform.h"
#include "wide_text.h"

namespace kelo::cli {
namespace {

// This lower-cases ASCII only: bytes outside A-Z, including UTF-8 sequences, pass unchanged.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return text;
}

// The Windows file name a host file has on the machine: a library "x.so" is "x.dll".
std::string WindowsFileName(const std::filesystem::path& hostFile) {
  // Only the extension is mapped: "keloui.so" becomes "keloui.dll", and "keloprn.inf" stays as it
  // is.
  return hostFile.extension() == ".so" ? hostFile.stem().string() + ".dll" : hostFile.filename().string();
}

// The files are compared byte by byte. A file that cannot be opened counts as different, so
// Install goes on to the user check.
bool SameContents(const std::string& first, const std::string& second) {
  std::ifstream a(first, std::ios::binary), b(second, std::ios::binary);
  if (!a || !b) return false;
  return std::equal(std::istreambuf_iterator<char>(a), std::istreambuf_iterator<char>(), std::istreambuf_iterator<char>(b),
                    std::istreambuf_iterator<char>());
}

// Fills `buffer` by an Enum call that reports the size it needs; false with *error on failure.
template <typename Enum>
bool Enumerate(std::vector<BYTE>* buffer, DWORD* count, const char* what, std::string* error, Enum&& call) {
  DWORD needed = 0;
  // The first call gets an empty buffer, fails with ERROR_INSUFFICIENT_BUFFER and reports the size
  // it needs. The loop resizes and retries until the call succeeds.
  while (!call(buffer->data(), static_cast<DWORD>(buffer->size()), &needed, count)) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
      *error = std::string("cannot list the installed ") + what + ": " + SpoolErrorText(GetLastError());
      return false;
    }
    buffer->resize(needed);
  }
  return true;
}

}  // namespace

// The names are stored lower-cased, so UsersRead skips the driver and monitor being installed
// whatever their case. This lets a reinstall replace its own files.
DriverFileSet::DriverFileSet(std::string_view driverName, std::string_view monitorName)
    : driverName_(Lower(std::string(driverName))), monitorName_(Lower(std::string(monitorName))) {}

DriverFileSet::~DriverFileSet() {
  // Rollback removes the created files first, then renames each saved copy back over its target.
  // Errors are ignored.
  if (kept_) return;
  std::error_code ignored;
  for (const std::string& file : created_) std::filesystem::remove(file, ignored);
  for (const Replaced& file : replaced_) std::filesystem::rename(file.previous, file.target, ignored);
}

void DriverFileSet::Keep() {
  kept_ = true;
  std::error_code ignored;
  // Once the new files stay, the saved .previous copies have no further use.
  for (const Replaced& file : replaced_) std::filesystem::remove(file.previous, ignored);
}

bool DriverFileSet::UsersRead(std::string* error) {
  // The result is cached, so the spooler is enumerated at most once per set.
  if (usersRead_) return true;
  std::vector<BYTE> buffer;
  DWORD drivers = 0;
  if (!Enumerate(&buffer, &drivers, "drivers", error, [](LPBYTE data, DWORD size, LPDWORD needed, LPDWORD count) {
        return EnumPrinterDriversW(nullptr, nullptr, 3, data, size, needed, count);
      })) {
    return false;
  }
  const auto* driverInfo = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
  for (DWORD i = 0; i < drivers; ++i) {
    const std::string name = Utf8FromWide(driverInfo[i].pName);
    if (Lower(name) == driverName_) continue;
    std::vector<const WCHAR*> files = {driverInfo[i].pDriverPath, driverInfo[i].pConfigFile, driverInfo[i].pDataFile,
                                       driverInfo[i].pHelpFile};
    // pDependentFiles holds NUL-terminated names ended by an empty one. Each step skips a name and
    // its NUL.
    for (const WCHAR* entry = driverInfo[i].pDependentFiles; entry && *entry; entry += std::u16string_view(entry).size() + 1) {
      files.push_back(entry);
    }
    for (const WCHAR* file : files) {
      // Each key is a lower-cased full path. emplace keeps the first user when several drivers
      // list the same file.
      if (file && *file) users_.emplace(Lower(Utf8FromWide(file)), "driver \"" + name + "\"");
    }
  }
  DWORD monitors = 0;
  if (!Enumerate(&buffer, &monitors, "monitors", error, [](LPBYTE data, DWORD size, LPDWORD needed, LPDWORD count) {
        return EnumMonitorsW(nullptr, 2, data, size, needed, count);
      })) {
    return false;
  }
  const auto* monitorInfo = reinterpret_cast<const MONITOR_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < monitors; ++i) {
    const std::string name = Utf8FromWide(monitorInfo[i].pName);
    if (Lower(name) == monitorName_) continue;
    // A monitor's library is keyed as a System32 path, the folder where Install puts monitor
    // libraries.
    users_.emplace(Lower("C:\\Windows\\System32\\" + Utf8FromWide(monitorInfo[i].pDLLName)), "monitor \"" + name + "\"");
  }
  usersRead_ = true;
  return true;
}

std::string DriverFileSet::Install(std::string_view hostFile, const std::string& windowsFolder, std::string* error) {
  const std::filesystem::path source(hostFile);
  char folder[4096];
  const size_t length = KeloPlatformMapPath(windowsFolder.c_str(), folder, sizeof folder);
  std::error_code failure;
  // A failed path mapping and a missing or non-regular source are both reported as "no file".
  if (length == 0 || !std::filesystem::is_regular_file(source, failure)) {
    *error = "no file " + std::string(hostFile);
    return "";
  }
  const std::string windowsName = WindowsFileName(source);
  // The host name in lower case, as the machine keeps every path.
  const std::string target = std::string(folder) + "/" + Lower(source.filename().string());
  if (std::filesystem::exists(target, failure)) {
    // An identical file is neither copied nor recorded, so rollback never touches it.
    if (SameContents(std::string(hostFile), target)) return windowsName;
    if (!UsersRead(error)) return "";
    // The key joins the Windows folder and Windows name, e.g. C:\Windows\System32\keloremon.dll,
    // lower-cased like the table's keys.
    const auto user = users_.find(Lower(windowsFolder + "\\" + windowsName));
    if (user != users_.end()) {
      *error = windowsFolder + "\\" + windowsName + " is used by " + user->second + " and differs from " + std::string(hostFile) +
               "; it is not replaced";
      return "";
    }
    // The old contents wait beside the target until Keep deletes them or the destructor restores
    // them.
    const std::string previous = target + ".previous";
    std::filesystem::rename(target, previous, failure);
    if (failure) {
      *error = "cannot replace " + windowsFolder + "\\" + windowsName + ": " + failure.message();
      return "";
    }
    replaced_.push_back({target, previous});
  } else {
    std::filesystem::create_directories(folder, failure);
    // The target is recorded before the copy, so a partly written file is also removed on
    // rollback.
    created_.push_back(target);
  }
  if (!std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, failure)) {
    *error = "cannot copy " + std::string(hostFile) + ": " + failure.message();
    return "";
  }
  return windowsName;
}

}  // namespace kelo::cli
