// The text of an ini file. A UTF-16 byte-order mark (either order) selects UTF-16; anything
// else is read as UTF-8, with its mark dropped and ill-formed bytes replaced.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kelo::platform {

// Ini files are small; past this many bytes the rest of a file is not read.
constexpr size_t kIniMaxSize = 8 * 1024 * 1024;

std::u16string IniTextDecode(std::span<const uint8_t> bytes);

// The decoded text of a host file, or nothing when it cannot be read.
std::optional<std::u16string> IniTextRead(const std::string& hostPath);

}  // namespace kelo::platform
