/*
 * Maps the Windows spool folder to its host path and builds host paths under ROOT/spooler,
 * creating folders as needed.
 */
#include "spooler/spool_paths.h"

#include <filesystem>
#include <system_error>

#include "machine/path_map.h"
#include "machine/root.h"

namespace kelo::platform {

std::string SpoolFolderHostPath() {
  auto host = PathMapToHost(kSpoolFolder);
  if (!host) return {};
  std::error_code error;
  std::filesystem::create_directories(*host, error);
  return error ? std::string() : *host;
}

// Errors in making the folder are ignored: the path is returned anyway, and a later open on it
// fails instead.
std::string SpoolerStateHostPath(std::string_view fileName) {
  const std::string folder = RootPath() + "/spooler";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  return folder + '/' + std::string(fileName);
}

}  // namespace kelo::platform
