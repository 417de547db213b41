// Finding a key's value in ini text, the way the profile calls do.
#pragma once

#include <optional>
#include <string_view>

namespace kelo::platform {

// The value of `key` in `section`. Lines end at CR or LF; section and key names compare
// without regard to ASCII case; spaces and tabs around names and values are trimmed; lines
// that start with ';' are comments; one pair of matching quotes around a value is removed.
// Sections of the same name read as one; the first line of the key counts. A key line
// without '=' has an empty value. Nothing when the section or the key is missing.
std::optional<std::u16string_view> IniLookup(std::u16string_view text, std::u16string_view section, std::u16string_view key);

}  // namespace kelo::platform
