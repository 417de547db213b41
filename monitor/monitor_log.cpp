/*
 * Holds the monitor's single ModuleLog, opened and closed by DllMain; MonLog passes its variable
 * arguments on to it.
 */
#include "monitor_log.h"

#include <stdarg.h>

#include "log/module_log.h"

namespace {
ModuleLog monitorLog;
}

void MonitorLogOpen(void) { ModuleLogOpen(&monitorLog, "kelomon", FALSE); }

void MonitorLogClose(void) { ModuleLogClose(&monitorLog); }

void MonLog(const char* format, ...) {
  va_list args;
  va_start(args, format);
  ModuleLogPrintV(&monitorLog, format, args);
  va_end(args);
}
