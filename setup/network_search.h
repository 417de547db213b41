// The network search of the printer page: an SSDP search on a thread of its own for at most
// 5 seconds, a description request to each device that answers with a printer's location,
// and the search-finished notice to the page. Results: network_printer_table.h.
#pragma once

#include "log/module_log.h"
#include "win32.h"

// The identifier of the command posted to the page when the search ends by itself.
inline constexpr WORD kNetworkSearchFinishedCommand = 1001;

// Starts a search when none exists. `localPrinters` (the page's local printer list, level 2)
// is read now: a printer whose address already has a Standard TCP/IP port is not listed.
// Every step is logged to `log`, which must stay open until the search is stopped.
void NetworkSearchStart(ModuleLog* log, HWND page, const PRINTER_INFO_2A* localPrinters, DWORD localCount);

// Ends the search if one exists, waiting for its thread; no notice is posted by a stop.
void NetworkSearchStop();
