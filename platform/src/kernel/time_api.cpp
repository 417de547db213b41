// Tick count and local time.
#include <ctime>

#include "win32/time.h"

namespace {

ULONGLONG MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Truncates to whole milliseconds: 5 s and 999999999 ns give 5999.
  return static_cast<ULONGLONG>(now.tv_sec) * 1000 + static_cast<ULONGLONG>(now.tv_nsec / 1000000);
}

}  // namespace

extern "C" {

// Keeps the low 32 bits, so the value wraps to 0 about every 49.7 days; GetTickCount64 does not
// wrap.
KELO_IMPORT DWORD WINAPI GetTickCount(void) { return static_cast<DWORD>(MonotonicMilliseconds()); }
KELO_IMPORT ULONGLONG WINAPI GetTickCount64(void) { return MonotonicMilliseconds(); }

KELO_IMPORT void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  // The caller must pass a valid pointer. tm counts years from 1900 and months from 0, hence the
  // additions; the milliseconds come from the same clock reading as the seconds.
  localtime_r(&now.tv_sec, &local);
  lpSystemTime->wYear = static_cast<WORD>(local.tm_year + 1900);
  lpSystemTime->wMonth = static_cast<WORD>(local.tm_mon + 1);
  lpSystemTime->wDayOfWeek = static_cast<WORD>(local.tm_wday);
  lpSystemTime->wDay = static_cast<WORD>(local.tm_mday);
  lpSystemTime->wHour = static_cast<WORD>(local.tm_hour);
  lpSystemTime->wMinute = static_cast<WORD>(local.tm_min);
  lpSystemTime->wSecond = static_cast<WORD>(local.tm_sec);
  lpSystemTime->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
}

}  // extern "C"
