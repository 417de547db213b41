// The package's log convention. A module that keeps a log writes "C:\temp\<module>_HHMMSS.log",
// named with the local time of its load; every line starts with "[mm:ss.mmm]" and also goes to
// the debugger output. Messages carry their own line ends.
#pragma once

#include <stdarg.h>

#include "win32.h"

// Longest text of one log line, prefix included; longer messages are cut.
#define MODULE_LOG_MAX_TEXT 1023
// Size of the buffer of a debugger-only line with a fixed prefix.
#define DEBUG_LOG_PREFIXED_BUFFER 512

typedef struct _ModuleLog {
  CRITICAL_SECTION lock;
  HANDLE file;
  BOOL open;
} ModuleLog;

// Creates "c:\temp" and opens the module's file there: truncated, or appended to when
// `append` is TRUE. Closes a file the log still had open. FALSE leaves the log closed.
BOOL ModuleLogOpen(ModuleLog* log, const char* module, BOOL append);

// Closes the file and deletes the lock; the log is closed afterwards.
void ModuleLogClose(ModuleLog* log);

// Writes one stamped text to the debugger output and the file, flushed at once, under the
// module's lock. Returns the length of the text, or 0 when the log is not open.
int ModuleLogPrint(ModuleLog* log, const char* format, ...);
int ModuleLogPrintV(ModuleLog* log, const char* format, va_list args);

// A stamped text for the debugger output only. Returns its length.
int DebugLogStamped(const char* format, ...);

// `prefix` followed by the message, cut to fit DEBUG_LOG_PREFIXED_BUFFER, to the debugger
// output only. Returns its length.
int DebugLogPrefixed(const char* prefix, const char* format, ...);
