// UTF-16 string helpers of kernel32 and the code page conversions.
// The 8-bit system code page of the stand-in is UTF-8 unless a machine chose another
// (KeloPlatformSetAnsiCodePage).
#pragma once

#include "win32/base.h"

// CP_ACP converts with the code page GetACP reports, so its results can change with the machine's
// setting; CP_UTF8 always means UTF-8.
#define CP_ACP 0
#define CP_OEMCP 1
#define CP_THREAD_ACP 3
#define CP_UTF8 65001
#define MB_PRECOMPOSED 0x00000001
#define MB_ERR_INVALID_CHARS 0x00000008
// With the *_ERR_INVALID_CHARS flags, invalid input makes the conversion fail instead of being
// replaced.
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_NO_BEST_FIT_CHARS 0x00000400

KELO_IMPORT int WINAPI lstrlenA(LPCSTR lpString);
KELO_IMPORT int WINAPI lstrlenW(LPCWSTR lpString);
KELO_IMPORT LPWSTR WINAPI lstrcpyW(LPWSTR lpString1, LPCWSTR lpString2);
// iMaxLength counts the terminator: with 4, at most 3 characters are copied and a NUL is written
// after them.
KELO_IMPORT LPWSTR WINAPI lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength);
KELO_IMPORT LPSTR WINAPI lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength);
KELO_IMPORT LPWSTR WINAPI lstrcatW(LPWSTR lpString1, LPCWSTR lpString2);
KELO_IMPORT int WINAPI lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2);
KELO_IMPORT int WINAPI lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2);
KELO_IMPORT int WINAPI lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2);

KELO_IMPORT UINT WINAPI GetACP(void);
// A cbMultiByte of -1 reads up to and including the NUL, so the count returned includes it. A
// cchWideChar of 0 writes nothing and returns the size needed.
KELO_IMPORT int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                                           int cchWideChar);
KELO_IMPORT int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                                           int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar);

#ifdef UNICODE
#  define lstrlen lstrlenW
#  define lstrcpyn lstrcpynW
#  define lstrcmpi lstrcmpiW
#else
#  define lstrlen lstrlenA
#  define lstrcpyn lstrcpynA
#  define lstrcmpi lstrcmpiA
#endif
