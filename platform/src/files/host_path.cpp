/*
 * Turns a Win32 path argument into a host path through PathMapToHost, and gives a host file's
 * read-only bit from its mode and its folder from its path.
 */
#include "files/host_path.h"

#include "machine/path_map.h"
#include "text/utf.h"
#include "win32/errors.h"

#include <sys/stat.h>

namespace kelo::platform {

std::optional<std::string> FileHostPath(LPCWSTR path) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  auto host = *path ? PathMapToHost(std::u16string_view(path, Utf16Length(path))) : std::nullopt;
  if (!host || host->empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return std::nullopt;
  }
  return host;
}

bool FileModeIsReadOnly(mode_t mode) { return (mode & S_IWUSR) == 0; }

std::string FileHostFolder(const std::string& hostPath) {
  const size_t slash = hostPath.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // A file at the root such as "/a" has "/" as its folder, while "/a/b" gives "/a".
  return slash == 0 ? "/" : hostPath.substr(0, slash);
}

}  // namespace kelo::platform
