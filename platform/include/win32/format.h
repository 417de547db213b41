// printf-style formatting with the Windows C runtime's rules: "%ws" and "%S" take a UTF-16
// string, "%p" prints 16 upper-case hex digits, "%I64d" is a 64-bit number. _vsnprintf
// returns -1 when the text does not fit and then leaves the buffer unterminated.
#pragma once

#include <cstdarg>
#include <cstdio>

#include "win32/base.h"

KELO_IMPORT int _vsnprintf(char* buffer, size_t count, const char* format, va_list argptr);
KELO_IMPORT int _snprintf(char* buffer, size_t count, const char* format, ...);
