// The library's load and unload: the debug switches are read once per load, and the driver
// log is kept open from load to unload when they ask for it.
#include "debug/debug_options.h"
#include "debug/driver_log.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    DebugOptionsLoad();
    if (g_debugOptions.LogPrint) DriverLogOpen();
  } else if (reason == DLL_PROCESS_DETACH) {
    if (g_debugOptions.LogPrint) DriverLogClose();
  }
  return TRUE;
}
