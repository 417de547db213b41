// The nudge that tells a running spooler service to look at the job queue now: one datagram
// to its socket ROOT/spooler/service.sock. Without a service nothing happens; the service
// looks at the queue when it starts, and now and then besides.
#pragma once

#include <string>

namespace kelo::platform {

std::string ServiceSocketHostPath();
void ServiceKick();

}  // namespace kelo::platform
