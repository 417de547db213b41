// The printer's device socket: a Unix stream socket on which each connection is one host's
// open device. Like a USB device opened by several handles, up to kMaxHosts connections are
// served at once, each on its own thread; the printer takes their packets one at a time.
#pragma once

#include <list>
#include <mutex>
#include <string>
#include <thread>

#include "kelosim/connection.h"
#include "kelosim/wake_fd.h"

namespace kelo::sim {

class DeviceServer {
 public:
  DeviceServer(Printer& printer, FaultPlan& faults, Clock& clock, Logger& log, int ioTimeoutMs);
  ~DeviceServer();
  DeviceServer(const DeviceServer&) = delete;
  DeviceServer& operator=(const DeviceServer&) = delete;

  // Listens at `path` and starts serving. False with `error` on failure.
  bool Start(const std::string& path, std::string* error);
  // Ends the connection being served, stops listening and removes the socket file.
  void Stop();
  const ServerCounters& counters() const { return counters_; }

 private:
  void Run();
  // Joins the threads of connections that have ended; with `all`, waits for every one.
  void ReapHosts(bool all);

  struct Host {
    std::thread thread;
    std::atomic<bool> done{false};
  };

  ServerCounters counters_;
  WakeFd stop_;
  ConnectionContext context_;
  UniqueFd listener_;
  std::string path_;
  std::thread thread_;
  std::list<Host> hosts_;  // only the accepting thread touches the list
};

inline constexpr unsigned kMaxHosts = 8;

}  // namespace kelo::sim
