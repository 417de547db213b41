// System folders and the system language.
#pragma once

#include "win32/base.h"

// The ANSI (A) and wide (W) calls differ only in buffer character type; uSize counts characters of
// that type.
KELO_IMPORT UINT WINAPI GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize);
KELO_IMPORT UINT WINAPI GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize);
KELO_IMPORT UINT WINAPI GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize);
KELO_IMPORT UINT WINAPI GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize);
KELO_IMPORT LANGID WINAPI GetSystemDefaultLangID(void);

#ifdef UNICODE
// With UNICODE defined the unsuffixed names select the W calls, otherwise the A ones.
#  define GetSystemDirectory GetSystemDirectoryW
#  define GetWindowsDirectory GetWindowsDirectoryW
#else
#  define GetSystemDirectory GetSystemDirectoryA
#  define GetWindowsDirectory GetWindowsDirectoryA
#endif
