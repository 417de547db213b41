// The client side of the control channel, for `kelo sim ctl` and for tests.
#pragma once

#include <string>
#include <string_view>

namespace kelo::sim {

struct ControlReply {
  bool ok = false;    // the final line was "ok"
  std::string lines;  // the lines before the final one, each ending in "\n"
  std::string error;  // the text after "error " when not ok
};

// Sends one request line to the control socket at `path` and reads its reply, waiting at most
// `timeoutMs` ms for each piece. False with `failure` when no whole reply came.
bool ControlRequest(const std::string& path, std::string_view request, int timeoutMs, ControlReply* reply, std::string* failure);

}  // namespace kelo::sim
