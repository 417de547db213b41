#include "spooler/service_kick.h"

#include <cstring>

#include "kelohost/unique_fd.h"
#include "spooler/spool_paths.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kelo::platform {

std::string ServiceSocketHostPath() { return SpoolerStateHostPath("service.sock"); }

void ServiceKick() {
  const std::string path = ServiceSocketHostPath();
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return;  // the service's scan finds the job instead
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const kelo::host::UniqueFd fd(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd) return;
  const char nudge = 'k';
  // A full queue already holds a nudge; a missing service has no socket. Neither matters.
  sendto(fd.get(), &nudge, 1, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

}  // namespace kelo::platform
