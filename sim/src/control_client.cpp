/*
 * Sends one request line to a control socket and gathers the reply lines until one that is "ok",
 * "error" or begins with "error ", which ends the reply. The lines before it become reply->lines,
 * and an error's text after the word error becomes reply->error.
 */
#include "kelosim/control_client.h"

#include <algorithm>
#include <cstdint>

#include "kelosim/socket_io.h"
#include "kelosim/wake_fd.h"

namespace kelo::sim {
namespace {

// Replies are small; a reply larger than this is not from a printer's control channel.
constexpr std::size_t kMaxReply = 1 << 20;

}  // namespace

bool ControlRequest(const std::string& path, std::string_view request, int timeoutMs, ControlReply* reply, std::string* failure) {
  *reply = ControlReply{};
  if (request.find('\n') != std::string_view::npos) {
    *failure = "a request is one line";
    return false;
  }
  UniqueFd fd = UnixConnect(path, failure);
  if (!fd) return false;
  // A descriptor that nothing ever wakes stands in as the stop descriptor, so only the time-out
  // ends the client's reads and writes.
  WakeFd never;  // nothing stops a client but its time-out
  std::string line = std::string(request) + "\n";
  IoStatus status = SocketWriteAll(fd.get(), reinterpret_cast<const std::uint8_t*>(line.data()), line.size(), never.fd(), timeoutMs);
  if (status != IoStatus::kDone) {
    *failure = "sending the request: " + std::string(IoStatusName(status));
    return false;
  }
  std::string received;
  // Only complete lines are scanned; lineStart is where the first line not yet checked begins.
  std::size_t lineStart = 0;
  for (;;) {
    std::size_t end;
    while ((end = received.find('\n', lineStart)) != std::string::npos) {
      std::string_view text(received.data() + lineStart, end - lineStart);
      if (text == "ok" || text == "error" || text.starts_with("error ")) {
        reply->ok = text == "ok";
        reply->lines = received.substr(0, lineStart);
        // Example: "error busy" leaves "busy"; a bare "error" has five characters, so the cut at 5
        // leaves an empty text.
        if (!reply->ok) reply->error = std::string(text.substr(std::min<std::size_t>(text.size(), 6)));
        return true;
      }
      lineStart = end + 1;
    }
    if (received.size() > kMaxReply) {
      *failure = "reply too long";
      return false;
    }
    std::uint8_t buffer[4096];
    std::size_t got = 0;
    status = SocketReadSome(fd.get(), buffer, sizeof buffer, never.fd(), timeoutMs, &got);
    if (status != IoStatus::kDone) {
      *failure = "reading the reply: " + std::string(IoStatusName(status));
      return false;
    }
    received.append(reinterpret_cast<const char*>(buffer), got);
  }
}

}  // namespace kelo::sim
