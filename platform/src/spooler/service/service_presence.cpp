// Whether a spooler service runs for the machine, asked without disturbing it: its nudge
// socket accepts a connection only while the service that bound it lives. The service lock
// is left alone, since even a brief hold of it would make a service starting then refuse.
#include <cerrno>
#include <cstring>

#include "kelo_platform.h"
#include "kelohost/unique_fd.h"
#include "spooler/service_kick.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

KELO_IMPORT BOOL KeloSpoolerServiceRunning(void) {
  const std::string path = kelo::platform::ServiceSocketHostPath();
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return TRUE;  // a service runs without a socket there: cannot tell
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const kelo::host::UniqueFd probe(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!probe) return TRUE;
  const bool refused =
      connect(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 && (errno == ECONNREFUSED || errno == ENOENT);
  return refused ? FALSE : TRUE;
}
