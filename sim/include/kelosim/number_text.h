// Numbers as users type them on the command line and the control channel.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kelo::sim {

// A decimal number without sign from 0 to `max`; nothing for anything else.
std::optional<std::uint64_t> NumberParse(std::string_view text, std::uint64_t max);
// The same, optionally followed by K, M or G for 2^10, 2^20 or 2^30 (any letter case).
std::optional<std::uint64_t> SizeParse(std::string_view text, std::uint64_t max);

}  // namespace kelo::sim
