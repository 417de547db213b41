// The C runtime's counted formatting calls.
#include <cerrno>
#include <climits>

#include "text/crt_format.h"
#include "win32/format.h"

extern "C" {

KELO_IMPORT int _vsnprintf(char* buffer, size_t count, const char* format, va_list argptr) {
  if (!format || (!buffer && count != 0)) {
    errno = EINVAL;
    return -1;
  }
  const size_t length = kelo::platform::CrtFormat(buffer, count, format, argptr);
  if (length > INT_MAX) return -1;
  if (length < count) buffer[length] = '\0';
  // Without a buffer the call measures the text; a text that fits exactly stays unterminated.
  if (length <= count || !buffer) return static_cast<int>(length);
  return -1;
}

KELO_IMPORT int _snprintf(char* buffer, size_t count, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = _vsnprintf(buffer, count, format, args);
  va_end(args);
  return result;
}

}  // extern "C"
