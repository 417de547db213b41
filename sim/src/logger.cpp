/*
 * Formats log lines in printf style and hands each one to a sink. Without a given sink, lines go
 * to standard error with a local time stamp. The lock serializes sink calls, so lines written from
 * different threads never interleave.
 */
#include "kelosim/logger.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <sys/time.h>

namespace kelo::sim {
namespace {

void WriteToStderr(std::string_view line) {
  timeval now{};
  gettimeofday(&now, nullptr);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  std::fprintf(stderr, "%02d:%02d:%02d.%03ld kelo sim: %.*s\n", local.tm_hour, local.tm_min, local.tm_sec,
               static_cast<long>(now.tv_usec / 1000), static_cast<int>(line.size()), line.data());
}

}  // namespace

Logger::Logger(Sink sink) : sink_(sink ? std::move(sink) : Sink(WriteToStderr)) {}

void Logger::Write(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  int length = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (length < 0) return;
  // Longer output is cut to 1023 bytes, the buffer less its terminating NUL.
  std::string_view text(line, std::min(static_cast<std::size_t>(length), sizeof line - 1));
  std::lock_guard guard(lock_);
  sink_(text);
}

}  // namespace kelo::sim
