/*
 * Finds the host file of a Windows library name and keeps bookkeeping on library names. A bare
 * name becomes a host file name and is looked for in the caller module's folder, the executable's,
 * the machine's System32 and each KELO_DLL_PATH folder, in that order; a name with a path is
 * looked for only in its mapped folder. Names compare unit by unit ignoring letter case, and the
 * system and absent lists compare stems: the last component without .dll, .so or a trailing dot.
 */
#include "modules/library_search.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "machine/path_map.h"
#include "modules/module_table.h"
#include "text/utf.h"

namespace kelo::platform {
namespace {

// The Windows libraries whose exports the system uses, by stem.
constexpr std::u16string_view kSystemLibraries[] = {
    u"kernel32", u"kernelbase", u"ntdll",    u"advapi32", u"user32",  u"gdi32",    u"winspool.drv", u"ws2_32",
    u"mswsock",  u"comctl32",   u"compstui", u"comdlg32", u"shell32", u"setupapi", u"cfgmgr32",     u"newdev",
};

std::u16string_view LastComponent(std::u16string_view name) {
  // Either separator ends a folder, since names may come with both kinds.
  const size_t slash = name.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? name : name.substr(slash + 1);
}

bool EndsWithIgnoringCase(std::u16string_view text, std::u16string_view suffix) {
  return text.size() >= suffix.size() && LibraryNamesEqual(text.substr(text.size() - suffix.size()), suffix);
}

// The host file name of a library file name: "x.dll" and "x" are x.so; a name with
// another extension ("winspool.drv", "x.so") stays as it is.
std::string HostFileName(std::u16string_view base) {
  // "x.dll", "x." and "x" give x.so; "winspool.drv" and "x.so" stay as they are.
  if (EndsWithIgnoringCase(base, u".dll")) base.remove_suffix(4);
  else if (!base.empty() && base.back() == u'.') base.remove_suffix(1);  // "x." asks for no extension
  else if (base.find(u'.') != std::u16string_view::npos) return Utf8FromUtf16(base);
  return Utf8FromUtf16(base) + ".so";
}

bool IsFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

std::optional<std::string> FolderFind(const std::string& folder, const std::string& fileName) {
  std::string exact = folder + '/' + fileName;
  // The exact spelling is tried first, so a match costs no folder scan.
  if (IsFile(exact)) return exact;
  const std::u16string wanted = Utf16FromUtf8(fileName);
  std::optional<std::string> found;
  std::error_code error;
  // An unreadable folder ends the scan quietly, as one without the file would.
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    std::string name = entry->path().filename().string();
    if (!LibraryNamesEqual(Utf16FromUtf8(name), wanted) || !IsFile(folder + '/' + name)) continue;
    // Of several spellings the first in byte order wins, whatever order the folder lists.
    if (!found || name < *found) found = std::move(name);
  }
  if (!found) return std::nullopt;
  return folder + '/' + *found;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // "x.so" gives "." and "/x.so" gives "/".
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

struct AbsentLibraries {
  std::mutex lock;
  std::vector<std::u16string> stems;
};

AbsentLibraries& Absent() {
  // Never freed, so it stays valid during static destruction.
  static auto* absent = new AbsentLibraries;
  return *absent;
}

std::vector<std::string> SearchFolders(const void* callerAddress) {
  std::vector<std::string> folders;
  if (auto caller = ModuleHostPathAt(callerAddress)) folders.push_back(FolderOf(*caller));
  folders.push_back(FolderOf(ModuleExecutableHostPath()));
  // As on Windows, the machine's system folder comes after the program's: a driver in the
  // spooler's driver folder finds its companion libraries installed there.
  if (auto system = PathMapToHost(std::u16string_view(u"C:\\Windows\\System32"))) folders.push_back(*system);
  // Colon-separated; empty entries, from "::" or a colon at either end, are skipped.
  if (const char* extra = std::getenv("KELO_DLL_PATH")) {
    std::string_view rest = extra;
    while (!rest.empty()) {
      const size_t colon = rest.find(':');
      const std::string_view folder = rest.substr(0, colon);
      if (!folder.empty()) folders.emplace_back(folder);
      // With no colon left, the whole rest was taken above and the loop ends.
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
  }
  return folders;
}

}  // namespace

bool LibraryNamesEqual(std::u16string_view a, std::u16string_view b) {
  // Sizes must match first; each unit is folded on its own, so names differing only in letter case
  // are equal.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Utf16FoldLetterCase(a[i]) != Utf16FoldLetterCase(b[i])) return false;
  }
  return true;
}

std::u16string LibraryStem(std::u16string_view name) {
  std::u16string_view base = LastComponent(name);
  // Example: "C:\Sys\Foo.DLL" gives "Foo"; "winspool.drv" keeps its extension, which is how it
  // matches its entry in the system list.
  if (EndsWithIgnoringCase(base, u".dll")) base.remove_suffix(4);
  else if (EndsWithIgnoringCase(base, u".so")) base.remove_suffix(3);
  else if (!base.empty() && base.back() == u'.') base.remove_suffix(1);
  return std::u16string(base);
}

bool LibraryIsSystem(std::u16string_view name) {
  const std::u16string stem = LibraryStem(name);
  for (auto system : kSystemLibraries) {
    if (LibraryNamesEqual(stem, system)) return true;
  }
  return false;
}

bool LibraryIsAbsent(std::u16string_view name) {
  const std::u16string stem = LibraryStem(name);
  auto& absent = Absent();
  std::lock_guard guard(absent.lock);
  // Compared by stem, so "x", "x.dll" and "X.DLL" are one library.
  return std::any_of(absent.stems.begin(), absent.stems.end(), [&](const std::u16string& gone) { return LibraryNamesEqual(gone, stem); });
}

void LibrarySetPresent(std::u16string_view name, bool present) {
  const std::u16string stem = LibraryStem(name);
  auto& absent = Absent();
  std::lock_guard guard(absent.lock);
  // Every match is removed before adding, which keeps at most one entry per stem: marking absent
  // twice and present once clears it.
  std::erase_if(absent.stems, [&](const std::u16string& gone) { return LibraryNamesEqual(gone, stem); });
  if (!present) absent.stems.push_back(stem);
}

std::optional<std::string> LibrarySearch(std::u16string_view name, const void* callerAddress) {
  // A name with a separator, or a colon as its second unit, is a path.
  const bool isPath = name.find_first_of(u"\\/") != std::u16string_view::npos || (name.size() >= 2 && name[1] == u':');
  if (isPath) {
    const auto host = PathMapToHost(name);
    if (!host) return std::nullopt;
    const size_t slash = host->rfind('/');
    const std::string base = slash == std::string::npos ? *host : host->substr(slash + 1);
    // Example: "C:\drv\x.dll" searches only ROOT/c/drv, for x.so; a path with no host place gives
    // nothing.
    return FolderFind(FolderOf(*host), HostFileName(Utf16FromUtf8(base)));
  }
  const std::string fileName = HostFileName(name);
  // The first folder that has the file wins.
  for (const auto& folder : SearchFolders(callerAddress)) {
    if (auto found = FolderFind(folder, fileName)) return found;
  }
  return std::nullopt;
}

}  // namespace kelo::platform
