// The language monitors the service hosts: each loaded once, from the system folder, and
// initialised through InitializePrintMonitor2 with its registry key and the registry
// functions, when the service starts or the monitor is installed (so that what a monitor
// serves is up before any job); shut down and unloaded when the service stops.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "registry/registry_tree.h"
#include "win32/print_monitor.h"

namespace kelo::platform {

struct LoadedMonitor {
  std::u16string name;
  HMODULE module = nullptr;
  const MONITOR2* table = nullptr;
  HANDLE handle = nullptr;  // what InitializePrintMonitor2 gave back
  HKEY key = nullptr;       // the monitor's registry key, lent to it
};

class MonitorHost {
 public:
  MonitorHost() = default;
  MonitorHost(const MonitorHost&) = delete;
  MonitorHost& operator=(const MonitorHost&) = delete;

  // The monitor of that name, loaded and initialised on first use. Null, with why in
  // `problem`, when it is not installed or cannot be loaded; the next call tries again.
  LoadedMonitor* Get(const std::u16string& name, std::u16string& problem);

  // Loads every installed monitor not loaded yet. One that cannot be loaded is reported once
  // (debugger output) and left to Get until it is installed afresh.
  void LoadInstalled();

  // Calls every monitor's pfnShutdown, unloads it and closes its key.
  void ShutdownAll();

 private:
  // Loads and initialises the monitor that lives in `library`; null, with why in `problem`.
  static std::unique_ptr<LoadedMonitor> Load(const std::u16string& name, const std::u16string& library, std::u16string& problem);

  std::mutex lock_;
  std::map<std::u16string, std::unique_ptr<LoadedMonitor>, RegistryNameLess> loaded_;
  std::set<std::u16string, RegistryNameLess> failed_;  // reported by LoadInstalled, still installed
};

}  // namespace kelo::platform
