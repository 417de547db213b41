// The job query's message text: a small format language over the driver's string resources,
// written into the caller's buffer as far as it reaches.
#pragma once

#include "win32.h"

// One argument of a message: the text for "%s" (NULL: missing), the number for "%c", "%d",
// "%u", "%x", "%X" and "%!".
typedef struct _QueryMessageArgument {
  LPCWSTR text;
  DWORD number;
} QueryMessageArgument;

// Formats `format` with the arguments taken in order: "%!" the string resource of `strings`
// numbered by the argument (at most 255 characters; none for an unknown number), "%s" its
// text (a missing text writes one space and counts nothing), "%c" one character, "%d" "%u"
// "%x" "%X" the 32-bit number as signed, unsigned, lower or upper hexadecimal; "%" before any
// other character is that character. Arguments past `count` are missing texts and zeros.
// Writes into `buffer` (`size` units; NULL or 0 for none) what fits before its last unit,
// ends the text with a NUL and sets the last unit to NUL. Returns the units the whole text
// needs, its NUL included.
DWORD QueryMessageFormat(HINSTANCE strings, LPWSTR buffer, DWORD size, LPCWSTR format, const QueryMessageArgument* arguments, size_t count);
