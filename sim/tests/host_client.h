// A host as the language monitor will be one: it writes requests and reads 128-byte answers
// over the printer's device socket, with plain POSIX calls and bounded waits.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kelosim/packet.h"
#include "kelosim/page_header.h"

namespace kelo::sim::testing {

// Bound on a wait for something that must happen; no test relies on it being short.
inline constexpr int kSoonMs = 10000;
// How long a test listens for something that must not happen.
inline constexpr int kQuietMs = 200;

std::vector<std::uint8_t> U32Payload(std::uint32_t value);

class HostClient {
 public:
  explicit HostClient(const std::string& socketPath);
  ~HostClient();
  HostClient(HostClient&& other) noexcept;
  HostClient(const HostClient&) = delete;
  HostClient& operator=(const HostClient&) = delete;

  bool connected() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  // Writes all `bytes` within kSoonMs; false if the printer did not take them.
  bool Write(std::span<const std::uint8_t> bytes);

  struct Read {
    std::size_t count = 0;  // bytes read
    bool closed = false;    // the printer closed the connection
    PacketBytes bytes{};
  };
  // Reads up to `count` bytes (at most 128), waiting at most `boundMs` in all.
  Read ReadUpTo(std::size_t count, int boundMs);
  Read ReadPacket(int boundMs = kSoonMs) { return ReadUpTo(kPacketSize, boundMs); }

  // Writes a request and reads its answer; nothing when no whole answer came.
  std::optional<PacketBytes> Exchange(std::uint32_t cmd, std::span<const std::uint8_t> payload = {});
  std::optional<PacketBytes> Exchange(Command cmd, std::span<const std::uint8_t> payload = {}) {
    return Exchange(static_cast<std::uint32_t>(cmd), payload);
  }
  // GetPrnStatus with `argument`, checked as a valid answer; nothing otherwise.
  std::optional<PrinterStatusRecord> Status(std::uint32_t argument = 256);
  // Writes a page record: `header` then `data`.
  bool SendPage(const PageHeader& header, std::span<const std::uint8_t> data);

  // Waits up to `boundMs` for the printer to close the connection, discarding what arrives.
  bool WaitClosed(int boundMs = kSoonMs);
  void Close();

 private:
  int fd_ = -1;
};

}  // namespace kelo::sim::testing
