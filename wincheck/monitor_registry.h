// The spooler's registry callbacks a language monitor is initialised with, served by the
// process's own registry below one key: what a real MONITORINIT carries.
#pragma once

#include "win32.h"

namespace kelo::wincheck {

// A MONITORINIT whose registry root is `root` and whose callbacks are the registry's own.
MONITORINIT MonitorInitMake(HKEY root);

}  // namespace kelo::wincheck
