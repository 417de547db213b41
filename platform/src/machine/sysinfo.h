// Facts about the stand-in machine and process that other parts of the stand-in report.
#pragma once

#include <optional>
#include <string>

namespace kelo::platform {

// The Windows path this process reports as its executable, when one was set.
std::optional<std::u16string> ProcessImageOverride();

}  // namespace kelo::platform
