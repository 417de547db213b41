// Drive paths of the stand-in machine and their host paths.
//   "C:\Temp\x" and "c:/temp/X"  ->  ROOT/c/temp/x   (drive letter and components lower-cased)
//   "Z:\home\me\File"            ->  /home/me/File   (the host's own tree, case kept)
//   "\\?\C:\x" is "C:\x"; "." and ".." are resolved and never climb above the drive.
// Relative paths are relative to the host's current folder, case kept.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelo::platform {

// The host path, or nothing for a path the machine has no place for (UNC shares, devices).
std::optional<std::string> PathMapToHost(std::u16string_view windowsPath);
std::optional<std::string> PathMapToHost(std::string_view windowsPath);

// The drive path of a host path: under the root "C:\...", elsewhere "Z:\...".
std::u16string PathMapToWindows(std::string_view hostPath);

}  // namespace kelo::platform
