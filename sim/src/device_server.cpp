#include "kelosim/device_server.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace kelo::sim {

DeviceServer::DeviceServer(Printer& printer, FaultPlan& faults, Clock& clock, Logger& log, int ioTimeoutMs)
    : context_{printer, faults, clock, log, counters_, stop_.fd(), ioTimeoutMs} {}

DeviceServer::~DeviceServer() { Stop(); }

bool DeviceServer::Start(const std::string& path, std::string* error) {
  if (!stop_.ok()) {
    *error = "out of file descriptors";
    return false;
  }
  listener_ = UnixListen(path, error);
  if (!listener_) return false;
  path_ = path;
  thread_ = std::thread([this] { Run(); });
  context_.log.Write("device socket %s", path.c_str());
  return true;
}

void DeviceServer::Stop() {
  stop_.Wake();
  if (thread_.joinable()) thread_.join();
  if (listener_) {
    listener_.Reset();
    unlink(path_.c_str());
  }
}

void DeviceServer::Run() {
  pollfd fds[2] = {{listener_.get(), POLLIN, 0}, {stop_.fd(), POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents != 0) return;
    UniqueFd connection = UnixAccept(listener_.get());
    if (!connection) {
      // Out of descriptors: the connection stays pending; try again a little later.
      if (errno == EMFILE || errno == ENFILE) poll(&fds[1], 1, 100);
      continue;
    }
    std::uint32_t id = ++counters_.connections;
    counters_.connected = true;
    ConnectionServe(std::move(connection), id, context_);
    counters_.connected = false;
  }
}

}  // namespace kelo::sim
