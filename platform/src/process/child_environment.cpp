#include "process/child_environment.h"

#include <string_view>

#include "machine/root.h"
#include "machine/sysinfo.h"
#include "text/utf.h"

extern char** environ;

namespace kelo::platform {

std::vector<std::string> ChildEnvironment(const std::u16string& windowsImage) {
  const std::string rootEntry = "KELO_ROOT=" + RootPath();
  const std::string imagePrefix = std::string(kProcessImageVariable) + "=";
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view text(*entry);
    if (!text.starts_with("KELO_ROOT=") && !text.starts_with(imagePrefix)) entries.emplace_back(text);
  }
  entries.push_back(rootEntry);
  entries.push_back(imagePrefix + Utf8FromUtf16(windowsImage));
  return entries;
}

}  // namespace kelo::platform
