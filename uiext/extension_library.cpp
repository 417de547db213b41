/*
 * Loads the maintenance client and resolves its entry points by name into the process-wide table.
 * Each name is resolved in turn into a local table, and that table is copied into g_maintenance
 * only when every name was found, so the global is either filled completely or left as it was.
 */
#include "extension_library.h"

#include "fendra_log.h"

HINSTANCE g_extensionModule = NULL;
MaintenanceCalls g_maintenance = {};

namespace {

template <typename Function>
BOOL Resolve(HMODULE library, const char* name, Function* slot) {
  // GetProcAddress gives an untyped FARPROC. Passing it through a plain function-pointer type
  // converts it to the slot's own pointer type. A missing name logs the name and the error code.
  FARPROC address = GetProcAddress(library, name);
  if (address == NULL) {
    FendraLog("Proc :%s Err:%d\n", name, static_cast<int>(GetLastError()));
    return FALSE;
  }
  *slot = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
  return TRUE;
}

}  // namespace

BOOL MaintenanceCallsBind(void) {
  // Kept loaded for the life of the process: the pages call into it at any time.
  HMODULE library = LoadLibraryA(MAINTENANCE_LIBRARY_NAME);
  if (library == NULL) {
    FendraLog("%s Can't load library\n", MAINTENANCE_LIBRARY_NAME);
    return FALSE;
  }
  MaintenanceCalls calls = {};
  // The && chain stops at the first name that cannot be found, so the log shows only that one.
  const BOOL bound = Resolve(library, "GetPrinterStatus", &calls.GetPrinterStatus) &&
                     Resolve(library, "PrnHeadClening", &calls.PrnHeadClening) &&
                     Resolve(library, "ChangeCartridge", &calls.ChangeCartridge) && Resolve(library, "CheckStatus", &calls.CheckStatus) &&
                     Resolve(library, "EjectPaper", &calls.EjectPaper) && Resolve(library, "FwUpdate", &calls.FwUpdate);
  if (!bound) {
    // On any failure the library is freed and g_maintenance keeps its previous contents.
    FreeLibrary(library);
    return FALSE;
  }
  g_maintenance = calls;
  return TRUE;
}
