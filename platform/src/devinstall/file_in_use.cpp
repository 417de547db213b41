#include "devinstall/file_in_use.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace kelo::platform {
namespace {

// Whether a line of /proc/PID/maps ("start-end perms offset MAJOR:MINOR INODE path") maps the file.
bool LineMaps(const std::string& line, unsigned major, unsigned minor, unsigned long long inode) {
  unsigned lineMajor = 0, lineMinor = 0;
  unsigned long long lineInode = 0;
  if (std::sscanf(line.c_str(), "%*s %*s %*s %x:%x %llu", &lineMajor, &lineMinor, &lineInode) != 3) return false;
  return lineInode == inode && lineMajor == major && lineMinor == minor;
}

}  // namespace

bool HostFileIsInUse(const std::string& hostPath) {
  struct stat file {};
  if (stat(hostPath.c_str(), &file) != 0) return false;
  const unsigned major = ::major(file.st_dev), minor = ::minor(file.st_dev);
  std::error_code error;
  for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end; entry.increment(error)) {
    const std::string pid = entry->path().filename().string();
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream maps(entry->path() / "maps");  // a process that ended, or one of another user, is passed over
    for (std::string line; std::getline(maps, line);) {
      if (LineMaps(line, major, minor, static_cast<unsigned long long>(file.st_ino))) return true;
    }
  }
  return false;
}

}  // namespace kelo::platform
