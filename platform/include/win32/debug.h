// The system debugger output.
#pragma once

#include "win32/base.h"

// Passes a NUL-terminated string to an attached debugger; the W form takes UTF-16 text.
KELO_IMPORT void WINAPI OutputDebugStringA(LPCSTR lpOutputString);
KELO_IMPORT void WINAPI OutputDebugStringW(LPCWSTR lpOutputString);

#ifdef UNICODE
#  define OutputDebugString OutputDebugStringW
#else
#  define OutputDebugString OutputDebugStringA
#endif
