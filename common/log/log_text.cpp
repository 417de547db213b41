/*
 * Forms a log text in the caller's buffer, a time stamp and then a formatted message, each cut to
 * fit and always terminated.
 */
#include "log/log_text.h"

#include "win32.h"

int LogTextStamp(char* text, size_t size) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  int length = _snprintf(text, size, "[%02d:%02d.%03d]", now.wMinute, now.wSecond, now.wMilliseconds);
  // On error or truncation the stamp is left out entirely rather than cut.
  if (length < 0 || static_cast<size_t>(length) >= size) length = 0;
  text[length] = '\0';
  return length;
}

int LogTextAppendV(char* text, size_t size, int used, const char* format, va_list args) {
  // Example: size 1024 with an 11-character stamp leaves room 1012, keeping the last byte for the
  // terminator.
  const size_t room = size - 1 - static_cast<size_t>(used);
  int length = _vsnprintf(text + used, room, format, args);
  // The runtime leaves a cut text unterminated and reports -1.
  if (length < 0 || static_cast<size_t>(length) > room) length = static_cast<int>(room);
  text[used + length] = '\0';
  return used + length;
}
