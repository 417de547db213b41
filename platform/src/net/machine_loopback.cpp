#include "net/machine_loopback.h"

#include "machine/loopback_address.h"
#include "win32/winsock.h"

namespace kelo::platform {

Ipv4Endpoint MachineEndpointToHost(Ipv4Endpoint endpoint) {
  if (endpoint.address == htonl(INADDR_LOOPBACK)) endpoint.address = MachineLoopbackAddress();
  return endpoint;
}

uint32_t MachineAddressFromHost(uint32_t hostAddress) {
  return hostAddress == MachineLoopbackAddress() ? htonl(INADDR_LOOPBACK) : hostAddress;
}

}  // namespace kelo::platform
