// printf-style formatting with the Windows C runtime's rules (sizes of a 64-bit Windows
// program: long is 32 bits, "%ws" is a UTF-16 string, "%p" is 16 upper-case hex digits).
#pragma once

#include <cstdarg>
#include <cstddef>

namespace kelo::platform {

// Writes at most count bytes of the text into buffer (never a terminator) and returns the
// length of the whole text, so a result above count means the text was cut.
size_t CrtFormat(char* buffer, size_t count, const char* format, va_list args);

}  // namespace kelo::platform
