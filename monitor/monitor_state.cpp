/*
 * The single process-wide MonitorState; it stays zeroed as a global until InitializePrintMonitor2
 * fills it.
 */
#include "monitor_state.h"

MonitorState g_monitor;
