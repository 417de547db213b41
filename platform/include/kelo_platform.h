// Controls of the platform stand-in itself, for tools and tests on Linux. The system never
// includes this header: on Windows these are facts of the machine, not settings.
#pragma once

#include "win32.h"

// The folder that holds the drives ("c:\" is ROOT/c), the registry and system folders.
// Defaults to $KELO_ROOT, else $XDG_STATE_HOME/kelo, else ~/.local/state/kelo. Setting it
// also exports KELO_ROOT so that child processes share the same machine.
KELO_IMPORT void KeloPlatformSetRoot(const char* hostPath);
KELO_IMPORT const char* KeloPlatformGetRoot(void);

// Receives every debugger output text of the process (besides stderr when KELO_DEBUG is set).
typedef void (*KeloDebugSink)(const char* text, void* context);
KELO_IMPORT void KeloPlatformSetDebugSink(KeloDebugSink sink, void* context);

// The Windows path this process reports as its executable, e.g. the spooler service's
// "C:\Windows\System32\spoolsv.exe". NULL returns to the real executable's path.
KELO_IMPORT void KeloPlatformSetProcessImage(const char* windowsPath);

// The language GetSystemDefaultLangID reports; 0 returns to the default, which is
// $KELO_LANGID ("0x0407" or "1031") when set, else 0x0409.
KELO_IMPORT void KeloPlatformSetSystemLangID(LANGID langId);

// Maps a drive path to its host path; returns the host path's length, 0 if it cannot be mapped.
KELO_IMPORT size_t KeloPlatformMapPath(const char* windowsPath, char* hostPath, size_t hostPathSize);

// The spooler service in this process, as `kelo spooler` runs it: it hosts the language
// monitors and sends every ready job of the machine to its printer's port. Start fails with
// ERROR_SERVICE_ALREADY_RUNNING when a service already runs on this machine root. Stop
// ends it: jobs being sent are queued again, ports closed, monitors shut down and unloaded.
KELO_IMPORT BOOL KeloSpoolerServiceStart(void);
KELO_IMPORT void KeloSpoolerServiceStop(void);
