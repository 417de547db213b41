#include "spooler/service/usb_port_monitor.h"

#include <mutex>
#include <set>
#include <string>

#include "text/utf.h"
#include "win32/errors.h"

namespace kelo::platform {
namespace {

struct UsbPort {
  std::u16string name;
  bool inDocument = false;
  DWORD jobId = 0;
  COMMTIMEOUTS timeouts{};
};

struct UsbMonitorState {
  std::mutex lock;
  std::set<UsbPort*> ports;  // a port handle is honoured only while it is in here
};

UsbMonitorState& State() {
  static auto* state = new UsbMonitorState;
  return *state;
}

int monitorIdentity;  // its address is the port monitor's handle

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Runs `work` on an open port under the monitor's lock; ERROR_INVALID_HANDLE for anything else.
template <typename F>
BOOL WithPort(HANDLE handle, F&& work) {
  auto& state = State();
  std::lock_guard guard(state.lock);
  auto found = state.ports.find(static_cast<UsbPort*>(handle));
  if (found == state.ports.end()) return Fail(ERROR_INVALID_HANDLE);
  return work(**found);
}

BOOL WINAPI UsbOpenPort(HANDLE hMonitor, LPWSTR pName, PHANDLE pHandle) {
  if (hMonitor != UsbPortMonitorHandle()) return Fail(ERROR_INVALID_HANDLE);
  if (!pName || !pHandle) return Fail(ERROR_INVALID_PARAMETER);
  const std::u16string_view name(pName);
  // The USB monitor's ports are the ones it named: USB001, USB002, ...
  if (name.size() <= 3 || !Utf16EqualsIgnoringCase(name.substr(0, 3), u"USB")) return Fail(ERROR_UNKNOWN_PORT);
  auto* port = new UsbPort{std::u16string(name)};
  auto& state = State();
  std::lock_guard guard(state.lock);
  state.ports.insert(port);
  *pHandle = port;
  return TRUE;
}

// A document never ended (its language monitor failed after starting it) gives way to the next.
BOOL WINAPI UsbStartDocPort(HANDLE hPort, LPWSTR, DWORD JobId, DWORD, LPBYTE) {
  return WithPort(hPort, [&](UsbPort& port) {
    port.inDocument = true;
    port.jobId = JobId;
    return TRUE;
  });
}

BOOL WINAPI UsbEndDocPort(HANDLE hPort) {
  return WithPort(hPort, [](UsbPort& port) {
    port.inDocument = false;
    port.jobId = 0;
    return TRUE;
  });
}

BOOL WINAPI UsbClosePort(HANDLE hPort) {
  auto& state = State();
  std::lock_guard guard(state.lock);
  auto found = state.ports.find(static_cast<UsbPort*>(hPort));
  if (found == state.ports.end()) return Fail(ERROR_INVALID_HANDLE);
  delete *found;
  state.ports.erase(found);
  return TRUE;
}

BOOL WINAPI UsbGetPrinterDataFromPort(HANDLE hPort, DWORD, LPWSTR, LPWSTR, DWORD, LPWSTR, DWORD, LPDWORD) {
  // Device queries would need the device, which the language monitor holds.
  return WithPort(hPort, [](UsbPort&) { return Fail(ERROR_NOT_SUPPORTED); });
}

BOOL WINAPI UsbSetPortTimeOuts(HANDLE hPort, LPCOMMTIMEOUTS lpCTO, DWORD) {
  return WithPort(hPort, [&](UsbPort& port) {
    if (!lpCTO) return Fail(ERROR_INVALID_PARAMETER);
    port.timeouts = *lpCTO;
    return TRUE;
  });
}

}  // namespace

MONITOR2* UsbPortMonitorTable() {
  static MONITOR2 table = [] {
    MONITOR2 entries{};
    entries.cbSize = sizeof(MONITOR2);
    entries.pfnOpenPort = UsbOpenPort;
    entries.pfnStartDocPort = UsbStartDocPort;
    entries.pfnEndDocPort = UsbEndDocPort;
    entries.pfnClosePort = UsbClosePort;
    entries.pfnGetPrinterDataFromPort = UsbGetPrinterDataFromPort;
    entries.pfnSetPortTimeOuts = UsbSetPortTimeOuts;
    return entries;
  }();
  return &table;
}

HANDLE UsbPortMonitorHandle() { return &monitorIdentity; }

}  // namespace kelo::platform
