// The machine's view of the loopback: its 127.0.0.1 is the host address of its root
// (machine/loopback_address.h), both ways, so that a machine's loopback servers are
// reached only from the same machine.
#pragma once

#include <cstdint>

#include "net/host_socket.h"

namespace kelo::platform {

// The host endpoint a machine endpoint names.
Ipv4Endpoint MachineEndpointToHost(Ipv4Endpoint endpoint);
// The machine address a host address shows as (network byte order).
uint32_t MachineAddressFromHost(uint32_t hostAddress);

}  // namespace kelo::platform
