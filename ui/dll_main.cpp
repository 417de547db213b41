// The library's load and unload: the list-view classes the extension's pages use, the
// extension itself, and the model cache. Without the extension keloui does not load.
#include "model/model_cache.h"
#include "ui_library.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_uiLibrary.module = instance;
    DisableThreadLibraryCalls(instance);
    const INITCOMMONCONTROLSEX controls = {sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    if (!UiLibraryBindExtension()) return FALSE;
    ModelCacheCreate();
  } else if (reason == DLL_PROCESS_DETACH) {
    UiLibraryReleaseExtension();
    ModelCacheFree();
  }
  return TRUE;
}
