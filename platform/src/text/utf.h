// Conversions between UTF-16 (the system's wide strings) and UTF-8 (the host's, and the
// stand-in's 8-bit code page). Ill-formed input becomes U+FFFD; nothing is dropped silently.
#pragma once

#include <string>
#include <string_view>

namespace kelo::platform {

std::u16string Utf16FromUtf8(std::string_view text);
std::string Utf8FromUtf16(std::u16string_view text);

// Length of a NUL-terminated UTF-16 string.
size_t Utf16Length(const char16_t* text);

// ASCII-only case folding, enough for the system's names and paths.
char16_t Utf16FoldCase(char16_t unit);
bool Utf16EqualsIgnoringCase(std::u16string_view a, std::u16string_view b);

}  // namespace kelo::platform
