// The machine's discovery network: where a datagram sent to 255.255.255.255 goes instead, so
// that nothing the machine sends reaches the real broadcast address.
#pragma once

#include <cstdint>
#include <vector>

namespace kelo::platform {

// The host addresses (network byte order) of ROOT/discovery-network, one dotted 127.x.y.z a
// line (other lines are ignored); the machine's own loopback address when none is given.
std::vector<uint32_t> MachineDiscoveryNetwork();

}  // namespace kelo::platform
