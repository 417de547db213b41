// Forming one log text: a prefix and a printf-style message, cut to a buffer.
#pragma once

#include <stdarg.h>
#include <stddef.h>

// Writes "[mm:ss.mmm]" with the current local time; returns its length (always 11).
int LogTextStamp(char* text, size_t size);

// Appends the formatted message at `used`, cutting it so the whole text fits `size` with its
// terminator. Returns the length of the whole text.
int LogTextAppendV(char* text, size_t size, int used, const char* format, va_list args);
