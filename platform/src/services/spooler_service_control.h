// The machine's one service, "Spooler", as the service manager sees and drives it. Its state
// comes from the process recorded as running it (service_record.h) and from the service
// itself: start pending while that process lives but its service does not answer yet,
// running once it answers, stop pending after a stop was asked while it still lives, stopped
// when no recorded process lives.
#pragma once

#include "win32/errors.h"
#include "win32/services.h"

namespace kelo::platform {

inline constexpr char16_t kSpoolerServiceName[] = u"Spooler";

SERVICE_STATUS_PROCESS SpoolerServiceStatus();

// Starts the service's process; ERROR_SERVICE_ALREADY_RUNNING unless the service is stopped.
DWORD SpoolerServiceStart();

// Asks the running service to stop (SIGTERM to its process) and gives the state after the
// request in `status`: ERROR_SERVICE_NOT_ACTIVE when it is stopped,
// ERROR_SERVICE_CANNOT_ACCEPT_CTRL while it is starting or already stopping.
DWORD SpoolerServiceStop(SERVICE_STATUS_PROCESS* status);

}  // namespace kelo::platform
