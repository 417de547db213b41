// The printer's device socket: a Unix stream socket on which each connection is one host's
// open device. One connection is served at a time, as one host at a time has the device
// open; the next is accepted when it ends.
#pragma once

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

  ServerCounters counters_;
  WakeFd stop_;
  ConnectionContext context_;
  UniqueFd listener_;
  std::string path_;
  std::thread thread_;
};

}  // namespace kelo::sim
