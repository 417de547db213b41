// Reading one named section out of a library or program file on disk, without loading it:
// how a module's resources are found, for loaded modules and data-file loads alike.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win32/base.h"

namespace kelo::platform {

// The name of the section that holds a module's compiled resource file.
inline constexpr std::string_view kResourceSectionName = ".kelo_resources";

enum class ElfSectionResult { kFound, kAbsent, kNotElf };

// The bytes of the section `name` of the 64-bit little-endian ELF file at hostPath. kNotElf
// for a file that cannot be read or is not such a file (or whose tables reach past its end),
// kAbsent when the file has no such section.
ElfSectionResult ElfSectionRead(const std::string& hostPath, std::string_view name, std::vector<BYTE>& bytes);

}  // namespace kelo::platform
