/*
 * Formats a printf-style line, cut at 511 characters, and sends it to the debugger output.
 */
#include "network_log.h"

#include <stdarg.h>
#include <stdio.h>

#include "win32.h"

void NetworkLog(const char* format, ...) {
  char line[512];
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  OutputDebugStringA(line);
}
