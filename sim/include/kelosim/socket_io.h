// Unix stream sockets for the printer's channels: listening, connecting, and reads and writes
// on non-blocking sockets that a stop request or a real-time time-out can end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kelohost/unique_fd.h"

namespace kelo::sim {

using kelo::host::UniqueFd;

// A non-blocking listening socket at `path`. A socket file left by a printer that is gone is
// replaced; a live one, or any other file, is not.
UniqueFd UnixListen(const std::string& path, std::string* error);
// A non-blocking connection to the socket at `path`.
UniqueFd UnixConnect(const std::string& path, std::string* error);
// The next pending connection, non-blocking; empty when there is none.
UniqueFd UnixAccept(int listenFd);

enum class IoStatus {
  kDone,
  kClosed,   // the peer closed or reset the connection
  kStopped,  // the stop descriptor became readable
  kTimedOut,
  kFailed,
};
std::string_view IoStatusName(IoStatus status);

// Reads exactly `size` bytes. Waits for the first byte up to `firstByteTimeoutMs` (-1: no
// limit), then at most `stallTimeoutMs` for each further piece; `*got` counts what arrived.
IoStatus SocketReadExact(int fd, std::uint8_t* buffer, std::size_t size, int stopFd, int firstByteTimeoutMs, int stallTimeoutMs,
                         std::size_t* got);
// Reads what has arrived, up to `capacity` bytes, waiting up to `timeoutMs` for something.
IoStatus SocketReadSome(int fd, std::uint8_t* buffer, std::size_t capacity, int stopFd, int timeoutMs, std::size_t* got);
// Writes all `size` bytes within `timeoutMs` ms.
IoStatus SocketWriteAll(int fd, const std::uint8_t* buffer, std::size_t size, int stopFd, int timeoutMs);

enum class WaitEvent { kWoken, kStopped, kHangup, kTimedOut };
// Waits until `wakeFd` (-1 for none) or `stopFd` is readable or `timeoutMs` passes (-1: no
// limit), noticing when the peer of `fd` hangs up.
WaitEvent SocketWaitHangup(int fd, int stopFd, int wakeFd, int timeoutMs);

}  // namespace kelo::sim
