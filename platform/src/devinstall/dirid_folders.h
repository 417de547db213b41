// The folders an INF's destination directory ids (DIRIDs) name on this machine.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelo::platform {

// The printer driver directory of a version-3 x64 driver (DIRID 66000).
inline constexpr std::string_view kPrinterDriverFolder = "C:\\Windows\\System32\\spool\\drivers\\x64\\3";

// The Windows folder of a DIRID written as a decimal number; nothing for another text or a
// DIRID the machine has no folder for.
std::optional<std::string> DiridFolder(std::string_view dirid);

}  // namespace kelo::platform
