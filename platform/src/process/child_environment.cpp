/*
 * Builds a child's environment from this process's environ. Any KELO_ROOT and image-variable
 * entries are dropped and fresh ones are appended at the end, so each appears exactly once.
 */
#include "process/child_environment.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "machine/root.h"
#include "machine/sysinfo.h"
#include "text/utf.h"

extern char** environ;

namespace kelo::platform {

std::vector<std::string> ChildEnvironment(const std::u16string& windowsImage) {
  // Absolute: the child may run in another folder than this process.
  std::error_code ignored;
  const std::string rootEntry = "KELO_ROOT=" + std::filesystem::absolute(RootPath(), ignored).string();
  const std::string imagePrefix = std::string(kProcessImageVariable) + "=";
  std::vector<std::string> entries;
  // environ may be null, which yields only the two appended entries.
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view text(*entry);
    if (!text.starts_with("KELO_ROOT=") && !text.starts_with(imagePrefix)) entries.emplace_back(text);
  }
  entries.push_back(rootEntry);
  entries.push_back(imagePrefix + Utf8FromUtf16(windowsImage));
  return entries;
}

}  // namespace kelo::platform
