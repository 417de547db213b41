// The host address that stands for the machine's own loopback address 127.0.0.1, so that
// machines on one host, each on its own root, never reach each other's loopback servers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kelo::platform {

// The address in network byte order: the one named in ROOT/loopback-address when that file
// holds a dotted 127.x.y.z (not 127.0.0.1), else one derived from the root's canonical path.
uint32_t MachineLoopbackAddress();

// The derived address of a root (host byte order): 127.1.y.z with z from 1 to 254.
uint32_t LoopbackAddressDerive(const std::string& canonicalRoot);

// A dotted loopback address other than 127.0.0.1 (host byte order), or nothing.
std::optional<uint32_t> LoopbackAddressParse(const std::string& text);

}  // namespace kelo::platform
