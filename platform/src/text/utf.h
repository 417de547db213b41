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

// Lower-cases the letters of Latin-1, Latin Extended-A, Greek and Cyrillic as well, for
// comparisons of user-visible text (lstrcmpi, module names).
char16_t Utf16FoldLetterCase(char16_t unit);

// Whether the text converts without a replacement: no ill-formed UTF-8 sequence (overlong,
// surrogate, beyond U+10FFFF, cut short) and no unpaired UTF-16 surrogate.
bool Utf8IsWellFormed(std::string_view text);
bool Utf16IsWellFormed(std::u16string_view text);

}  // namespace kelo::platform
