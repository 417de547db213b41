// Clocks: tick count and local time.
#pragma once

#include "win32/base.h"

typedef struct _SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
} SYSTEMTIME, *PSYSTEMTIME, *LPSYSTEMTIME;

// Eight WORD fields pack to 16 bytes with no padding, the layout GetLocalTime writes through its
// pointer.
static_assert(sizeof(SYSTEMTIME) == 16);

KELO_IMPORT DWORD WINAPI GetTickCount(void);
KELO_IMPORT ULONGLONG WINAPI GetTickCount64(void);
KELO_IMPORT void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime);
