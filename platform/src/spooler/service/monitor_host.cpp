/*
 * Loads print monitor libraries and initialises them through InitializePrintMonitor2. It keeps,
 * keyed by name in loaded_, only those whose table can serve as a language monitor. Get hands out
 * pointers that stay valid until ShutdownAll clears the map, LoadInstalled loads the rest eagerly,
 * and ShutdownAll undoes both. lock_ guards loaded_ and failed_. Load frees the library and key,
 * and shuts down a monitor already started, on every failure, so the map only ever holds fully
 * initialised monitors.
 */
#include "spooler/service/monitor_host.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "spooler/driver_store.h"
#include "spooler/print_database.h"
#include "spooler/service/monitor_registry.h"
#include "text/utf.h"
#include "win32/debug.h"
#include "win32/errors.h"
#include "win32/modules.h"
#include "win32/registry.h"

namespace kelo::platform {
namespace {

// Tables as old as the ones that end with pfnShutdown are accepted; later slots count only
// when cbSize covers them.
constexpr size_t kMinTableSize = offsetof(MONITOR2, pfnSendRecvBidiDataFromPort);

std::u16string ErrorText(std::u16string_view what, DWORD error) {
  return std::u16string(what) + u" (error " + Utf16FromUtf8(std::to_string(error)) + u")";
}

// Why a table cannot serve as a language monitor, or nothing when it can.
std::u16string TableProblem(const MONITOR2* table) {
  if (!table) return u"InitializePrintMonitor2 returned no table";
  // Checked before any entry is read, and every entry tested here lies within kMinTableSize.
  if (table->cbSize < kMinTableSize) return u"the monitor's table is too small";
  // Only the five calls JobRunner makes are required; other slots may be null.
  if (!table->pfnOpenPortEx || !table->pfnStartDocPort || !table->pfnWritePort || !table->pfnEndDocPort || !table->pfnClosePort) {
    return u"the monitor's table lacks an entry a language monitor needs";
  }
  return u"";
}

}  // namespace

LoadedMonitor* MonitorHost::Get(const std::u16string& name, std::u16string& problem) {
  std::lock_guard guard(lock_);
  // A monitor already loaded is returned without reading the database again.
  if (auto found = loaded_.find(name); found != loaded_.end()) return found->second.get();

  std::optional<std::u16string> library;
  PrintDatabaseRead([&](RegistryTree& tree) -> DWORD {
    library = MonitorLibraryFind(tree, name);
    return ERROR_SUCCESS;
  });
  // An entry with an empty library counts as not installed.
  if (!library || library->empty()) {
    problem = u"the monitor " + name + u" is not installed";
    return nullptr;
  }
  auto monitor = Load(name, *library, problem);
  if (!monitor) return nullptr;
  // failed_ lists only monitors that are not loaded.
  failed_.erase(name);
  return loaded_.emplace(name, std::move(monitor)).first->second.get();
}

void MonitorHost::LoadInstalled() {
  std::vector<std::pair<std::u16string, std::u16string>> installed;  // name, library
  PrintDatabaseRead([&](RegistryTree& tree) -> DWORD {
    for (auto& name : MonitorList(tree)) installed.emplace_back(name, MonitorLibraryFind(tree, name).value_or(u""));
    return ERROR_SUCCESS;
  });
  // Names are read before lock_ is taken. Loading runs under lock_, so a concurrent Get cannot
  // load the same monitor a second time.
  std::lock_guard guard(lock_);
  // A monitor removed and installed again deserves a fresh try.
  std::erase_if(failed_, [&](const std::u16string& name) {
    return std::none_of(installed.begin(), installed.end(), [&](const auto& entry) { return Utf16EqualsIgnoringCase(entry.first, name); });
  });
  for (const auto& [name, library] : installed) {
    // Monitors already reported stay skipped, so a broken one is logged once per installation.
    if (loaded_.contains(name) || failed_.contains(name)) continue;
    std::u16string problem;
    auto monitor = Load(name, library, problem);
    if (!monitor) {
      failed_.insert(name);
      OutputDebugStringA(("spooler: cannot load the monitor " + Utf8FromUtf16(name) + ": " + Utf8FromUtf16(problem) + "\n").c_str());
      continue;
    }
    OutputDebugStringA(("spooler: loaded the monitor " + Utf8FromUtf16(name) + "\n").c_str());
    loaded_.emplace(name, std::move(monitor));
  }
}

std::unique_ptr<LoadedMonitor> MonitorHost::Load(const std::u16string& name, const std::u16string& library, std::u16string& problem) {
  auto monitor = std::make_unique<LoadedMonitor>();
  monitor->name = name;
  // The library is loaded from the path MonitorLibraryPath builds from its registered name.
  monitor->module = LoadLibraryW(MonitorLibraryPath(library).c_str());
  if (!monitor->module) {
    problem = ErrorText(u"cannot load " + library, GetLastError());
    return nullptr;
  }
  auto initialize = reinterpret_cast<PFN_INITIALIZEPRINTMONITOR2>(
      reinterpret_cast<void (*)()>(GetProcAddress(monitor->module, "InitializePrintMonitor2")));
  const std::u16string keyPath = std::u16string(kMonitorsKeyPath) + u"\\" + name;
  // Short-circuit evaluation creates the key only when the entry point exists. Either failure
  // frees the library.
  if (!initialize || RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &monitor->key, nullptr) !=
                         ERROR_SUCCESS) {
    problem = initialize ? u"cannot open the monitor's registry key" : library + u" has no InitializePrintMonitor2";
    if (monitor->key) RegCloseKey(monitor->key);
    FreeLibrary(monitor->module);
    return nullptr;
  }
  MONITORINIT init{};
  init.cbSize = sizeof init;
  // hSpooler is the LoadedMonitor's own address, which stays fixed because it lives behind the
  // unique_ptr.
  init.hSpooler = monitor.get();
  init.hckRegistryRoot = monitor->key;
  init.pMonitorReg = MonitorRegistryTable();
  // bLocal with a null server name describes the local machine.
  init.bLocal = TRUE;
  init.pszServerName = nullptr;
  SetLastError(ERROR_SUCCESS);
  monitor->table = initialize(&init, &monitor->handle);
  // Saved at once, before the cleanup calls can change it. It is shown only when no table came
  // back.
  const DWORD initError = GetLastError();
  problem = TableProblem(monitor->table);
  if (!problem.empty()) {
    if (!monitor->table) problem = ErrorText(problem, initError);
    // pfnShutdown is read only when cbSize covers it.
    if (monitor->table && monitor->table->cbSize >= kMinTableSize && monitor->table->pfnShutdown) {
      monitor->table->pfnShutdown(monitor->handle);  // it may have started threads already
    }
    RegCloseKey(monitor->key);
    FreeLibrary(monitor->module);
    return nullptr;
  }
  return monitor;
}

void MonitorHost::ShutdownAll() {
  std::lock_guard guard(lock_);
  for (auto& [name, monitor] : loaded_) {
    // Every monitor here passed TableProblem, so its table reaches past pfnShutdown. Each is shut
    // down before its library is freed and its key closed.
    if (monitor->table->pfnShutdown) monitor->table->pfnShutdown(monitor->handle);
    FreeLibrary(monitor->module);
    RegCloseKey(monitor->key);
  }
  loaded_.clear();
}

}  // namespace kelo::platform
