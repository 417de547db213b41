#include "fendra_log.h"

#include <cstdarg>
#include <cstdio>

#include "win32.h"

namespace {

constexpr char kPrefix[] = "--Fendra:";
constexpr size_t kLineSize = 512;

}  // namespace

void FendraLog(const char* format, ...) {
  char line[kLineSize];
  constexpr size_t kPrefixLength = sizeof kPrefix - 1;
  std::snprintf(line, sizeof line, "%s", kPrefix);
  va_list arguments;
  va_start(arguments, format);
  // vsnprintf terminates even when it cuts, so a long message never leaves the line open.
  std::vsnprintf(line + kPrefixLength, sizeof line - kPrefixLength, format, arguments);
  va_end(arguments);
  OutputDebugStringA(line);
}
