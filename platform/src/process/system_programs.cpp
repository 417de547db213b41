#include "process/system_programs.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "machine/root.h"
#include "modules/module_table.h"

namespace kelo::platform {
namespace {

// Names as the machine's folders hold them (lower case).
constexpr std::string_view kSystemPrograms[] = {
    "pnputil",
};

}  // namespace

std::optional<std::string> PlatformProgramHostPath(std::string_view name) {
  auto library = ModuleHostPathAt(reinterpret_cast<const void*>(&SystemProgramHostPath));
  if (!library) return std::nullopt;
  const size_t slash = library->rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  // Absolute: a child may change its folder before the program is looked up.
  std::error_code ignored;
  return std::filesystem::absolute(library->substr(0, slash + 1) + std::string(name), ignored).string();
}

std::optional<std::string> SystemProgramHostPath(const std::string& hostPath) {
  const std::string folder = RootPath() + "/c/windows/system32/";
  if (!hostPath.starts_with(folder)) return std::nullopt;
  std::string_view name = std::string_view(hostPath).substr(folder.size());
  if (name.ends_with(".exe")) name.remove_suffix(4);
  for (std::string_view program : kSystemPrograms) {
    if (name == program) return PlatformProgramHostPath(program);
  }
  return std::nullopt;
}

}  // namespace kelo::platform
