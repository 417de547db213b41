/*
 * Picks the 127.x.y.z address this machine uses as its loopback, cached per root.
 * MachineLoopbackAddress reads the root and, under its own lock, reuses the cached address unless
 * the root changed; otherwise an address parsed from ROOT/loopback-address wins, else a hash of
 * the canonical root picks a 127.1.y.z address. The cache holds the address in network byte order,
 * as the exported call returns it.
 */
#include "machine/loopback_address.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>

#include "kelo_platform.h"
#include "machine/root.h"

namespace kelo::platform {
namespace {

constexpr uint32_t kLoopbackNet = 0x7F000000;
constexpr uint32_t kLoopbackHost = 0x7F000001;
constexpr uint32_t kDerivedNet = 0x7F010000;  // 127.1.0.0/16
constexpr uint32_t kHostsPerRow = 254;        // z = 1..254: neither .0 nor .255

struct LoopbackState {
  std::mutex lock;
  std::string root;  // the root the address was found for
  uint32_t address = 0;
};

LoopbackState& State() {
  // Never freed, so it stays valid during static destruction.
  static auto* state = new LoopbackState;
  return *state;
}

std::string CanonicalOf(const std::string& root) {
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(root, error);
  // When the path cannot be canonicalised it is hashed as given.
  return error ? root : canonical.string();
}

// Host byte order to the order of the bytes on the wire.
uint32_t NetworkOrder(uint32_t address) {
  const unsigned char bytes[4] = {static_cast<unsigned char>(address >> 24), static_cast<unsigned char>(address >> 16),
                                  static_cast<unsigned char>(address >> 8), static_cast<unsigned char>(address)};
  uint32_t network;
  std::memcpy(&network, bytes, sizeof network);
  return network;
}

std::optional<uint32_t> ConfiguredAddress(const std::string& root) {
  std::ifstream file(root + "/loopback-address");
  std::string text;
  if (!file || !std::getline(file, text)) return std::nullopt;
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return LoopbackAddressParse(text);
}

}  // namespace

uint32_t LoopbackAddressDerive(const std::string& canonicalRoot) {
  // FNV-1a: stable across processes and builds, unlike std::hash.
  uint32_t hash = 2166136261u;
  for (unsigned char c : canonicalRoot) hash = (hash ^ c) * 16777619u;
  // 256 rows of 254 hosts give 65024 slots: slot 300 is row 1, host 1 + 46 = 47, so 127.1.1.47.
  const uint32_t slot = hash % (256 * kHostsPerRow);
  return kDerivedNet | ((slot / kHostsPerRow) << 8) | (1 + slot % kHostsPerRow);
}

std::optional<uint32_t> LoopbackAddressParse(const std::string& text) {
  unsigned parts[4];
  char tail;
  // A fifth conversion means text after the address, so only exactly four matches pass; %3u stops
  // each part at three digits.
  if (std::sscanf(text.c_str(), "%3u.%3u.%3u.%3u%c", &parts[0], &parts[1], &parts[2], &parts[3], &tail) != 4) return std::nullopt;
  uint32_t address = 0;
  for (unsigned part : parts) {
    if (part > 255) return std::nullopt;
    address = (address << 8) | part;
  }
  if ((address & 0xFF000000) != kLoopbackNet || address == kLoopbackHost) return std::nullopt;
  return address;
}

uint32_t MachineLoopbackAddress() {
  const std::string root = RootPath();
  auto& state = State();
  std::lock_guard guard(state.lock);
  // An address of 0 means none has been worked out yet.
  if (state.address == 0 || state.root != root) {
    const uint32_t address = ConfiguredAddress(root).value_or(LoopbackAddressDerive(CanonicalOf(root)));
    state.root = root;
    state.address = NetworkOrder(address);
  }
  return state.address;
}

}  // namespace kelo::platform

extern "C" KELO_IMPORT DWORD KeloPlatformGetLoopbackAddress(void) { return kelo::platform::MachineLoopbackAddress(); }
