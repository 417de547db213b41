/*
 * Keeps a module's log file. Open makes a time-named file under c:\temp and a lock. Print stamps
 * and formats the text outside the lock, then writes it to the debugger and the file under the
 * lock. Close undoes open. The struct's open flag must start FALSE, and print on a closed log
 * returns 0. The two debug helpers build their text the same way but use neither file nor lock.
 */
#include "log/module_log.h"

#include "log/log_text.h"

BOOL ModuleLogOpen(ModuleLog* log, const char* module, BOOL append) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  // Close reads `open`, so a log must be zeroed before its first open. Reopening releases the old
  // handle and lock.
  ModuleLogClose(log);
  // A failure because the folder already exists is ignored, and CreateFileA decides.
  CreateDirectoryA("c:\\temp", NULL);

  char name[MAX_PATH];
  // Example: module "x" at 14:05:09 gives C:\temp\x_140509.log. Two opens in the same second share
  // one file.
  int length = _snprintf(name, sizeof name, "C:\\temp\\%s_%02d%02d%02d.log", module, now.wHour, now.wMinute, now.wSecond);
  if (length < 0 || static_cast<size_t>(length) >= sizeof name) return FALSE;
  name[length] = '\0';

  // Append access alone makes every write land at the end.
  const DWORD access = append ? FILE_APPEND_DATA : GENERIC_WRITE;
  const DWORD disposition = append ? OPEN_ALWAYS : CREATE_ALWAYS;
  HANDLE file = CreateFileA(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, disposition, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return FALSE;

  log->file = file;
  // The lock exists only once the file opened, so a failed open leaves nothing to delete.
  InitializeCriticalSection(&log->lock);
  log->open = TRUE;
  return TRUE;
}

void ModuleLogClose(ModuleLog* log) {
  if (!log->open) return;
  log->open = FALSE;
  CloseHandle(log->file);
  log->file = NULL;
  DeleteCriticalSection(&log->lock);
}

int ModuleLogPrintV(ModuleLog* log, const char* format, va_list args) {
  if (!log->open) return 0;
  char text[MODULE_LOG_MAX_TEXT + 1];
  // The stamp is the moment of the call, not of getting the lock.
  int length = LogTextAppendV(text, sizeof text, LogTextStamp(text, sizeof text), format, args);

  EnterCriticalSection(&log->lock);
  OutputDebugStringA(text);
  DWORD written = 0;
  // The write result is not checked, and the returned length is that of the text.
  WriteFile(log->file, text, static_cast<DWORD>(length), &written, NULL);
  LeaveCriticalSection(&log->lock);
  return length;
}

int ModuleLogPrint(ModuleLog* log, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int length = ModuleLogPrintV(log, format, args);
  va_end(args);
  return length;
}

int DebugLogStamped(const char* format, ...) {
  char text[MODULE_LOG_MAX_TEXT + 1];
  va_list args;
  va_start(args, format);
  int length = LogTextAppendV(text, sizeof text, LogTextStamp(text, sizeof text), format, args);
  va_end(args);
  OutputDebugStringA(text);
  return length;
}

int DebugLogPrefixed(const char* prefix, const char* format, ...) {
  char text[DEBUG_LOG_PREFIXED_BUFFER];
  int used = _snprintf(text, sizeof text, "%s", prefix);
  // A prefix that fills the buffer keeps 511 characters, leaving the message no room.
  if (used < 0 || static_cast<size_t>(used) >= sizeof text) used = sizeof text - 1;
  text[used] = '\0';
  va_list args;
  va_start(args, format);
  int length = LogTextAppendV(text, sizeof text, used, format, args);
  va_end(args);
  OutputDebugStringA(text);
  return length;
}
