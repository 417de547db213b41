/*
 * Maps a Windows program name to a host executable. ProgramFind builds drive-path candidates: one
 * for a name with a path, or four search folders for a bare command-line name. ProbeAt tries each
 * candidate as mapped, then without ".exe", then as a system program, and Check classifies what
 * stat finds. The first candidate that is not passed over decides the result.
 */
#include "process/program_search.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "machine/path_map.h"
#include "process/system_programs.h"
#include "text/utf.h"
#include "win32/errors.h"
#include "win32/modules.h"

#include <sys/stat.h>
#include <unistd.h>

namespace kelo::platform {
namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

std::u16string_view FileNameOf(std::u16string_view path) {
  // A colon counts as a separator, so "C:x.exe" yields "x.exe".
  const size_t separator = path.find_last_of(u"\\/:");
  return separator == std::u16string_view::npos ? path : path.substr(separator + 1);
}

bool EndsWithExe(std::u16string_view name) { return name.size() >= 4 && Utf16EqualsIgnoringCase(name.substr(name.size() - 4), u".exe"); }

std::u16string CurrentFolder() {
  std::error_code ignored;
  return PathMapToWindows(std::filesystem::current_path(ignored).string());
}

std::u16string FolderOf(std::u16string_view path) {
  const size_t separator = path.find_last_of(u"\\/");
  // A path with no separator gives an empty folder, and the search skips empty folders.
  return std::u16string(separator == std::u16string_view::npos ? path.substr(0, 0) : path.substr(0, separator));
}

std::u16string ImageFolder() {
  std::u16string image(32768, u'\0');
  const DWORD length = GetModuleFileNameW(nullptr, image.data(), static_cast<DWORD>(image.size()));
  // A length equal to the buffer size means the name was truncated, so it is dropped and the image
  // folder becomes empty.
  image.resize(length < image.size() ? length : 0);
  return FolderOf(image);
}

std::u16string Within(const std::u16string& folder, std::u16string_view name) {
  // For example, Within(u"C:\\Tools", u"a.exe") gives "C:\Tools\a.exe". A folder that already ends
  // in a separator gets no second one.
  return folder.empty() || IsSeparator(folder.back()) ? folder + std::u16string(name) : folder + u"\\" + std::u16string(name);
}

// A drive path, or a path relative to the current folder made one.
std::u16string Absolute(std::u16string_view path) {
  // "C:x" counts as a drive path and is kept as given. "\x" is also kept; only other names are
  // joined to the current folder.
  const bool drive = path.size() >= 2 && path[1] == u':';
  return drive || (!path.empty() && IsSeparator(path[0])) ? std::u16string(path) : Within(CurrentFolder(), path);
}

struct Probe {
  DWORD error;  // ERROR_FILE_NOT_FOUND when nothing of the name is there
  std::string hostPath;
};

Probe Check(const std::string& hostPath) {
  struct stat info;
  // The checks run in order: missing, then not a regular file (a folder or device), then not
  // executable.
  if (stat(hostPath.c_str(), &info) != 0) return {ERROR_FILE_NOT_FOUND, {}};
  if (!S_ISREG(info.st_mode)) return {ERROR_ACCESS_DENIED, {}};
  if (access(hostPath.c_str(), X_OK) != 0) return {ERROR_BAD_EXE_FORMAT, {}};
  std::error_code ignored;
  return {ERROR_SUCCESS, std::filesystem::absolute(hostPath, ignored).string()};
}

// What runs for the drive path `windowsPath`: the file itself, the host program without
// ".exe" beside it, or a system program.
Probe ProbeAt(std::u16string_view windowsPath) {
  const auto host = PathMapToHost(windowsPath);
  if (!host) return {ERROR_FILE_NOT_FOUND, {}};
  Probe probe = Check(*host);
  // For example, when "C:\Tools\x.exe" is missing on the host, the mapped path is retried without
  // its last four characters.
  if (probe.error == ERROR_FILE_NOT_FOUND && EndsWithExe(windowsPath)) probe = Check(host->substr(0, host->size() - 4));
  if (probe.error == ERROR_FILE_NOT_FOUND) {
    if (auto system = SystemProgramHostPath(*host)) probe = Check(*system);
  }
  return probe;
}

// The name with ".exe" when it has no extension; a final dot only ends the name.
std::u16string WithDefaultExtension(std::u16string_view name) {
  // "a." gives "a", "a.txt" stays as it is, and "a" gives "a.exe". Only the file name is checked,
  // so "d.x\a" gives "d.x\a.exe".
  if (!name.empty() && name.back() == u'.') return std::u16string(name.substr(0, name.size() - 1));
  if (FileNameOf(name).find(u'.') != std::u16string_view::npos) return std::u16string(name);
  return std::u16string(name) + u".exe";
}

}  // namespace

DWORD ProgramFind(std::u16string_view given, bool fromCommandLine, FoundProgram* found) {
  if (given.empty()) return ERROR_FILE_NOT_FOUND;
  const std::u16string name = fromCommandLine ? WithDefaultExtension(given) : std::u16string(given);
  const bool bare = name.find_first_of(u"\\/:") == std::u16string::npos;

  std::vector<std::u16string> candidates;
  if (fromCommandLine && bare) {
    for (const std::u16string& folder :
         {ImageFolder(), CurrentFolder(), std::u16string(u"C:\\Windows\\System32"), std::u16string(u"C:\\Windows")}) {
      if (!folder.empty()) candidates.push_back(Within(folder, name));
    }
  } else {
    candidates.push_back(Absolute(name));
  }

  for (const std::u16string& candidate : candidates) {
    Probe probe = ProbeAt(candidate);
    // A search passes over folders of the name, as it looks for files only.
    const bool passOver = probe.error == ERROR_FILE_NOT_FOUND || (candidates.size() > 1 && probe.error == ERROR_ACCESS_DENIED);
    if (passOver) continue;
    if (probe.error != ERROR_SUCCESS) return probe.error;
    found->hostPath = std::move(probe.hostPath);
    // The Windows path is the candidate itself, even when the host file found lacks ".exe" or is a
    // system program.
    found->windowsPath = candidate;
    return ERROR_SUCCESS;
  }
  return ERROR_FILE_NOT_FOUND;
}

}  // namespace kelo::platform
