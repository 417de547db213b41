/*
 * Accepts printer connections on a Unix socket and gives each one its own thread running
 * ConnectionServe. Every thread shares one context of printer, fault plan, clock, logger and
 * counters. The accept loop in Run keeps fewer than kMaxHosts threads alive and joins finished
 * ones as it goes. Stop wakes the loop, joins it, and then joins every remaining host thread
 * before closing and removing the socket.
 */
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
  // This runs after the join, so no new host can be added while the rest are joined. With all set,
  // it waits even for hosts still serving.
  ReapHosts(true);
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
    // Each connection takes the next id from the shared counter before its thread starts.
    std::uint32_t id = ++counters_.connections;
    ++counters_.openHosts;
    Host& host = hosts_.emplace_back();
    // The thread keeps a reference to its Host, so hosts_ must keep elements in place while others
    // are added or erased.
    host.thread = std::thread([this, &host, id, fd = std::move(connection)]() mutable {
      ConnectionServe(std::move(fd), id, context_);
      --counters_.openHosts;
      // Set last, after the counter, so ReapHosts joins only threads whose work is finished.
      host.done = true;
    });
    // Past the limit, the next host waits in the listen queue until one leaves.
    while (hosts_.size() >= kMaxHosts) {
      ReapHosts(false);
      // Checks again every 20 ms, and a stop during the wait ends the loop at once.
      if (hosts_.size() >= kMaxHosts && poll(&fds[1], 1, 20) > 0) return;
    }
    ReapHosts(false);
  }
}

void DeviceServer::ReapHosts(bool all) {
  // Joining a finished thread returns at once. With all set, the join blocks until each host ends.
  for (auto host = hosts_.begin(); host != hosts_.end();) {
    if (all || host->done) {
      host->thread.join();
      host = hosts_.erase(host);
    } else {
      ++host;
    }
  }
}

}  // namespace kelo::sim
