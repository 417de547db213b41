// The control channel's socket: serves the requests of control_commands.h to any number of
// clients at once (up to a small limit), one line at a time.
#pragma once

#include <string>
#include <thread>

#include "control_commands.h"
#include "kelosim/logger.h"
#include "kelosim/socket_io.h"
#include "kelosim/wake_fd.h"

namespace kelo::sim {

class ControlServer {
 public:
  ControlServer(const ControlTarget& target, Logger& log, int ioTimeoutMs);
  ~ControlServer();
  ControlServer(const ControlServer&) = delete;
  ControlServer& operator=(const ControlServer&) = delete;

  // Listens at `path` and starts serving. False with `error` on failure.
  bool Start(const std::string& path, std::string* error);
  // Disconnects every client, stops listening and removes the socket file.
  void Stop();

 private:
  struct Client {
    UniqueFd fd;
    std::string pending;  // received bytes of request lines not yet served
  };

  void Run();
  // Serves every whole line `client` has sent; false when the client is to be disconnected.
  bool ServeLines(Client& client, int stopFd);

  ControlTarget target_;
  Logger& log_;
  const int ioTimeoutMs_;
  WakeFd stop_;
  UniqueFd listener_;
  std::string path_;
  std::thread thread_;
};

}  // namespace kelo::sim
