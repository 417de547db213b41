// Reading ini files.
#pragma once

#include "win32/base.h"

// The wide form below takes the same arguments with wide strings, and both return the value as a
// UINT.
KELO_IMPORT UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName);
KELO_IMPORT UINT WINAPI GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName);

#ifdef UNICODE
// With UNICODE defined, the plain name resolves to the wide-string form; otherwise it resolves to
// the narrow one.
#  define GetPrivateProfileInt GetPrivateProfileIntW
#else
#  define GetPrivateProfileInt GetPrivateProfileIntA
#endif
