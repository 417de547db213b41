// The registry functions the spooler lends a monitor at initialisation (MONITORREG): the
// registry calls themselves, on keys below the monitor's own.
#pragma once

#include "win32/print_monitor.h"

namespace kelo::platform {

MONITORREG* MonitorRegistryTable();

}  // namespace kelo::platform
