// What keloext keeps for the whole process: its own module (the pages' instance) and the six
// maintenance-client entry points the Status page calls, bound when the library loads.
#pragma once

#include "keloremon.h"
#include "win32.h"

#define MAINTENANCE_LIBRARY_NAME "keloremon.dll"

typedef struct _MaintenanceCalls {
  PFN_GetPrinterStatus GetPrinterStatus;
  PFN_PrnHeadClening PrnHeadClening;
  PFN_ChangeCartridge ChangeCartridge;
  PFN_CheckStatus CheckStatus;
  PFN_EjectPaper EjectPaper;
  PFN_FwUpdate FwUpdate;  // bound with the others, never called
} MaintenanceCalls;

extern HINSTANCE g_extensionModule;
extern MaintenanceCalls g_maintenance;

// Loads the maintenance client and resolves its six entry points in order into g_maintenance;
// FALSE, with the log line of what failed, when the library or an entry point is missing.
BOOL MaintenanceCallsBind(void);
