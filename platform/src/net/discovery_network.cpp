/*
 * Reads ROOT/discovery-network line by line and keeps, in network byte order, each line that
 * LoopbackAddressParse accepts. When no line is accepted, the machine's own loopback address is
 * used, so the list is never empty.
 */
#include "net/discovery_network.h"

#include <fstream>
#include <string>

#include "machine/loopback_address.h"
#include "machine/root.h"
#include "win32/winsock.h"

namespace kelo::platform {

std::vector<uint32_t> MachineDiscoveryNetwork() {
  std::vector<uint32_t> addresses;
  std::ifstream file(RootPath() + "/discovery-network");
  std::string line;
  while (file && std::getline(file, line)) {
    // Drops a trailing carriage return so that files with CRLF line endings still parse.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (auto address = LoopbackAddressParse(line)) addresses.push_back(htonl(*address));
  }
  if (addresses.empty()) addresses.push_back(MachineLoopbackAddress());
  return addresses;
}

}  // namespace kelo::platform
