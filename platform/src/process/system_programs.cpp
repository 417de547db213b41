#include "process/system_programs.h"

#include <string_view>

#include "machine/root.h"
#include "modules/module_table.h"

namespace kelo::platform {
namespace {

// Names as the machine's folders hold them (lower case).
constexpr std::string_view kSystemPrograms[] = {
    "pnputil",
};

// The folder of the stand-in's own library.
std::optional<std::string> PlatformFolder() {
  auto library = ModuleHostPathAt(reinterpret_cast<const void*>(&SystemProgramHostPath));
  if (!library) return std::nullopt;
  const size_t slash = library->rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  return library->substr(0, slash);
}

}  // namespace

std::optional<std::string> SystemProgramHostPath(const std::string& hostPath) {
  const std::string folder = RootPath() + "/c/windows/system32/";
  if (!hostPath.starts_with(folder)) return std::nullopt;
  std::string_view name = std::string_view(hostPath).substr(folder.size());
  if (name.ends_with(".exe")) name.remove_suffix(4);
  for (std::string_view program : kSystemPrograms) {
    if (name != program) continue;
    auto platform = PlatformFolder();
    if (!platform) return std::nullopt;
    return *platform + "/" + std::string(program);
  }
  return std::nullopt;
}

}  // namespace kelo::platform
