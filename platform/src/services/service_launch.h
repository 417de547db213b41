// Starting the spooler service's process: the program `spoolsv`, which lies beside the
// stand-in library, detached from the caller in a session of its own on the caller's machine
// root. Its standard input is /dev/null, its output goes to the end of
// ROOT/services/spooler.log, and it inherits no other descriptor of the caller, so a caller
// whose output is read through a pipe ends that output when it ends.
#pragma once

#include <optional>

#include "services/process_identity.h"

namespace kelo::platform {

// The started process; none with the last error set when it could not start.
std::optional<ProcessIdentity> ServiceProcessLaunch();

// Collects the ends of the service processes this process started, so that none stays
// behind as a zombie (the caller is their parent until it ends).
void ServiceProcessesReap();

}  // namespace kelo::platform
