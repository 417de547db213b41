// Facts about the stand-in machine and process that other parts of the stand-in report.
#pragma once

#include <optional>
#include <string>

namespace kelo::platform {

// The Windows path this process reports as its executable, when one was set.
std::optional<std::u16string> ProcessImageOverride();

// The environment variable through which a process started by CreateProcess learns the
// Windows path it was started by (UTF-8). It is taken when the stand-in loads and removed,
// so that programs the process starts by other means do not inherit it.
constexpr char kProcessImageVariable[] = "KELO_PROCESS_IMAGE";

}  // namespace kelo::platform
