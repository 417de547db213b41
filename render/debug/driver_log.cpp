/*
 * Wraps a module log that opens only inside the spooler process. The process image's file name is
 * compared case-insensitively with "spoolsv.exe". Every call then forwards to the one module log
 * shared by the process.
 */
#include "debug/driver_log.h"

#include <stdarg.h>

#include "log/module_log.h"

namespace {

ModuleLog g_driverLog;

const char kSpoolerImage[] = "spoolsv.exe";

BOOL ProcessIsSpooler(void) {
  char path[512];
  DWORD length = GetModuleFileNameA(NULL, path, sizeof path);
  // A path that fills the buffer may be cut off, so it counts as not the spooler.
  if (length == 0 || length >= sizeof path) return FALSE;
  path[length] = '\0';
  const char* image = path;
  for (const char* c = path; *c != '\0'; ++c) {
    // `image` ends up after the last backslash, which is the bare file name.
    if (*c == '\\') image = c + 1;
  }
  return lstrcmpiA(image, kSpoolerImage) == 0;
}

}  // namespace

BOOL DriverLogOpen(void) {
  if (!ProcessIsSpooler()) return FALSE;
  return ModuleLogOpen(&g_driverLog, "keloprn", FALSE);
}

void DriverLogClose(void) { ModuleLogClose(&g_driverLog); }

int DriverLog(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The length comes straight from ModuleLogPrintV.
  int length = ModuleLogPrintV(&g_driverLog, format, args);
  va_end(args);
  return length;
}
