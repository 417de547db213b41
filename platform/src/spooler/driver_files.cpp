/*
 * Finds the files of a driver and the library of a monitor on the host, through the path mapping,
 * for the calls that add them. DriverFileName reduces a requested path to a bare file name.
 * DriverFilePlace then looks for each name in the "3" folder of the x64 driver directory, trying a
 * ".so" spelling for ".dll" names, and otherwise moves the file up from the driver directory
 * itself. DriverDirectoryEnsure creates the x64 "3" folder and the x86 folder, and it runs before
 * every placement.
 */
#include "spooler/driver_files.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "machine/path_map.h"
#include "modules/library_search.h"
#include "spooler/driver_store.h"
#include "spooler/spool_paths.h"
#include "text/utf.h"

#include <sys/stat.h>

namespace kelo::platform {
namespace {

bool IsFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The host spellings of a file name: itself, and for a library "x.dll" also "x.so".
std::vector<std::u16string> HostSpellings(std::u16string_view fileName) {
  // The name itself is always tried first. "Unidrv.DLL" gives "Unidrv.DLL" and then "Unidrv.so",
  // since the extension match ignores case.
  std::vector<std::u16string> names{std::u16string(fileName)};
  // The length must be over 4, so a bare ".dll" gets no ".so" spelling.
  if (fileName.size() > 4 && Utf16EqualsIgnoringCase(fileName.substr(fileName.size() - 4), u".dll")) {
    names.push_back(std::u16string(fileName.substr(0, fileName.size() - 4)) + u".so");
  }
  return names;
}

}  // namespace

std::optional<std::u16string> DriverFileName(std::u16string_view path) {
  // Both separators count, so "a/b\c.dll" and "a\b/c.dll" both give "c.dll".
  const size_t slash = path.find_last_of(u"\\/");
  const std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == u"." || name == u"..") return std::nullopt;
  return std::u16string(name);
}

bool DriverFilePlace(std::u16string_view fileName) {
  // The target folder must exist before a rename can move a file into it.
  DriverDirectoryEnsure();
  // First pass: a file already in the "3" folder under either spelling is accepted as it is.
  for (const auto& name : HostSpellings(fileName)) {
    auto placed = PathMapToHost(DriverFilePath(name));
    if (placed && IsFile(*placed)) return true;
  }
  for (const auto& name : HostSpellings(fileName)) {
    auto placed = PathMapToHost(DriverFilePath(name));
    auto waiting = PathMapToHost(std::u16string(kDriverDirectoryX64) + u"\\" + name);
    // Second pass: the file is moved from the driver directory itself into the "3" folder. Both
    // paths must map to the host, and the rename must succeed.
    if (placed && waiting && IsFile(*waiting) && std::rename(waiting->c_str(), placed->c_str()) == 0) return true;
  }
  return false;
}

void DriverDirectoryEnsure() {
  auto folder = PathMapToHost(std::u16string(kDriverDirectoryX64) + u"\\" + std::u16string(kDriverVersionFolder));
  std::error_code ignored;
  // Errors are ignored. A folder that still does not exist shows up later as a failed placement.
  if (folder) std::filesystem::create_directories(*folder, ignored);
  auto x86 = PathMapToHost(kDriverDirectoryX86);
  if (x86) std::filesystem::create_directories(*x86, ignored);
}

bool MonitorLibraryExists(std::u16string_view library) {
  // Only a bare file name is allowed. A separator or a drive colon rejects the library without
  // searching.
  if (library.empty() || library.find_first_of(u"\\/:") != std::u16string_view::npos) return false;
  return LibrarySearch(MonitorLibraryPath(library), nullptr).has_value();
}

}  // namespace kelo::platform
