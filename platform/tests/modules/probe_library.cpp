// A library for the loader's tests. Its DllMain reports every call to the debugger output
// as "NAME:attach" or "NAME:detach", so a test sees what happened even after the library
// is gone; it may load another library while it is loaded, and may refuse the load.
#include <cstdio>

#include "win32.h"

namespace {

HINSTANCE attachedAs = nullptr;
char attachFileName[MAX_PATH] = "";
HMODULE dependency = nullptr;

void Report(const char* event) {
  char text[128];
  std::snprintf(text, sizeof text, "%s:%s", PROBE_NAME, event);
  OutputDebugStringA(text);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    attachedAs = instance;
    Report("attach");
    GetModuleFileNameA(instance, attachFileName, MAX_PATH);
    if (!DisableThreadLibraryCalls(instance)) return FALSE;  // what the system's libraries do first
#ifdef PROBE_LOADS
    dependency = LoadLibraryA(PROBE_LOADS);
    if (!dependency) return FALSE;
#endif
#ifdef PROBE_REFUSE
    return FALSE;
#else
    return TRUE;
#endif
  }
  if (reason == DLL_PROCESS_DETACH) {
    Report("detach");
    if (dependency) FreeLibrary(dependency);
    dependency = nullptr;
  }
  return TRUE;
}

// The handle DllMain was given, and the module file name it saw during the attach.
extern "C" HINSTANCE ProbeInstance() { return attachedAs; }
extern "C" const char* ProbeAttachFileName() { return attachFileName; }
