// The library's load: keloext cannot serve a sheet without the maintenance client, so a
// missing client refuses the load (and with it keloui's).
#include "extension_library.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_extensionModule = instance;
    if (!MaintenanceCallsBind()) return FALSE;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}
