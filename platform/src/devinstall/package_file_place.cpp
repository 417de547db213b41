/*
 * Places one package file on the host path that a Windows target maps to. The parent folders are
 * created first. An existing file with the same bytes is left alone. Otherwise the source is
 * copied to "<host>.new"; if the existing file is mapped by a live process, a pending rename of
 * the .new file onto the target is recorded, else the .new file is renamed over the target.
 * Failures set the last error.
 */
#include "devinstall/package_file_place.h"

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <system_error>

#include "devinstall/file_in_use.h"
#include "files/pending_rename.h"
#include "machine/path_map.h"
#include "text/utf.h"
#include "win32/errors.h"

namespace kelo::platform {
namespace {

// Compares in 64 KiB blocks; a file that cannot be opened counts as different, and the result is
// true only when both end in the same block.
bool SameBytes(const std::string& a, const std::string& b) {
  std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
  if (!first || !second) return false;
  char blockA[65536], blockB[65536];
  for (;;) {
    first.read(blockA, sizeof blockA);
    second.read(blockB, sizeof blockB);
    if (first.gcount() != second.gcount() || !std::equal(blockA, blockA + first.gcount(), blockB)) return false;
    if (first.gcount() == 0) return true;
  }
}

PlaceResult Failed(DWORD error) {
  SetLastError(error);
  return PlaceResult::kFailed;
}

}  // namespace

PlaceResult PackageFilePlace(const std::string& source, const std::string& target) {
  const auto host = PathMapToHost(std::string_view(target));
  if (!host) return Failed(ERROR_PATH_NOT_FOUND);
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(*host).parent_path(), error);
  const bool exists = std::filesystem::exists(*host, error);
  if (exists && SameBytes(source, *host)) return PlaceResult::kUnchanged;
  // The new file goes beside its target first, so that the target changes in one step.
  const std::string waiting = *host + ".new";
  std::filesystem::copy_file(source, waiting, std::filesystem::copy_options::overwrite_existing, error);
  if (error) return Failed(ERROR_ACCESS_DENIED);
  if (exists && HostFileIsInUse(*host)) {
    const std::u16string from = PathMapToWindows(waiting), to = Utf16FromUtf8(target);
    if (!PendingRenameRecord(from.c_str(), to.c_str(), true)) return PlaceResult::kFailed;
    return PlaceResult::kAtRestart;
  }
  std::filesystem::rename(waiting, *host, error);
  if (error) {
    // Removes the leftover .new file.
    std::filesystem::remove(waiting, error);
    return Failed(ERROR_ACCESS_DENIED);
  }
  return PlaceResult::kPlaced;
}

}  // namespace kelo::platform
