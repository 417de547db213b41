// The spooler's side of kelomon in one fixture: the library loaded from the system folder as
// the spooler loads it, a port monitor of the test's own behind it that records what reaches
// it, a print queue on USB002, and the monitor's log read back line by line.
#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "monitor_test_support.h"
#include "queue_fixture.h"

namespace kelo::monitor::testing {

// The port monitor behind kelomon: records what reaches it and answers as told.
struct PortMonitorCalls {
  int open = 0, start = 0, end = 0, close = 0, getData = 0, timeouts = 0;
  BOOL openResult = TRUE;
  DWORD openError = 0;
  std::u16string portName, printerName;
  DWORD jobId = 0, level = 0;
  LPBYTE docInfo = nullptr;
  HANDLE lastHandle = nullptr;
  DWORD controlId = 0;
};
inline PortMonitorCalls calls;
inline int portIdentity;  // its address is the port monitor's handle of the one port
inline int monitorIdentity;

inline BOOL WINAPI TestOpenPort(HANDLE monitor, LPWSTR name, PHANDLE handle) {
  ++calls.open;
  EXPECT_EQ(monitor, &monitorIdentity);
  calls.portName = name;
  if (!calls.openResult) {
    SetLastError(calls.openError);
    return FALSE;
  }
  *handle = &portIdentity;
  return TRUE;
}
inline BOOL WINAPI TestStartDocPort(HANDLE port, LPWSTR printer, DWORD jobId, DWORD level, LPBYTE docInfo) {
  ++calls.start;
  calls.lastHandle = port;
  calls.printerName = printer;
  calls.jobId = jobId;
  calls.level = level;
  calls.docInfo = docInfo;
  return TRUE;
}
inline BOOL WINAPI TestEndDocPort(HANDLE port) {
  ++calls.end;
  calls.lastHandle = port;
  return TRUE;
}
inline BOOL WINAPI TestClosePort(HANDLE port) {
  ++calls.close;
  calls.lastHandle = port;
  return TRUE;
}
inline BOOL WINAPI TestGetPrinterDataFromPort(HANDLE port, DWORD controlId, LPWSTR, LPWSTR, DWORD, LPWSTR, DWORD, LPDWORD returned) {
  ++calls.getData;
  calls.lastHandle = port;
  calls.controlId = controlId;
  *returned = 42;
  return TRUE;
}
inline BOOL WINAPI TestSetPortTimeOuts(HANDLE port, LPCOMMTIMEOUTS, DWORD) {
  ++calls.timeouts;
  calls.lastHandle = port;
  return TRUE;
}

inline MONITOR2 TestPortMonitor() {
  MONITOR2 table{};
  table.cbSize = sizeof table;
  table.pfnOpenPort = TestOpenPort;
  table.pfnStartDocPort = TestStartDocPort;
  table.pfnEndDocPort = TestEndDocPort;
  table.pfnClosePort = TestClosePort;
  table.pfnGetPrinterDataFromPort = TestGetPrinterDataFromPort;
  table.pfnSetPortTimeOuts = TestSetPortTimeOuts;
  return table;
}

inline std::string LogName(const SYSTEMTIME& time) {
  char name[32];
  std::snprintf(name, sizeof name, "kelomon_%02d%02d%02d.log", time.wHour, time.wMinute, time.wSecond);
  return name;
}

class MonitorExports : public PrinterMachineTest {
 protected:
  void SetUp() override {
    PrinterMachineTest::SetUp();
    calls = PortMonitorCalls{};
    PrinterQueueAdd();
    namespace fs = std::filesystem;
    fs::create_directories(HostPath("C:\\Windows\\System32"));
    fs::copy_file(KELOMON_LIBRARY, HostPath("C:\\Windows\\System32\\kelomon.so"));
    GetLocalTime(&loadedAfter_);
    module_ = LoadLibraryW(u"C:\\Windows\\System32\\kelomon.dll");
    ASSERT_TRUE(module_) << GetLastError();
    GetLocalTime(&loadedBefore_);
    std::swap(loadedAfter_, loadedBefore_);
    initialize_ =
        reinterpret_cast<PFN_INITIALIZEPRINTMONITOR2>(reinterpret_cast<void (*)()>(GetProcAddress(module_, "InitializePrintMonitor2")));
    ASSERT_TRUE(initialize_);
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\RZT300 Mon", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &monitorKey_, nullptr),
              ERROR_SUCCESS);
  }

  void TearDown() override {
    if (table_ && !shutDown_) table_->pfnShutdown(monitorHandle_);
    if (module_) FreeLibrary(module_);
    if (monitorKey_) RegCloseKey(monitorKey_);
    PrinterMachineTest::TearDown();
  }

  // A print queue of a driver on port USB002, as the spooler keeps it.
  void PrinterQueueAdd() {
    ASSERT_NO_FATAL_FAILURE(TestDriverInstall());
    ASSERT_NO_FATAL_FAILURE(TestQueueAdd(kPrinter, u"USB002"));
  }

  const MONITOR2* Initialize() {
    MONITORINIT init{};
    init.cbSize = sizeof init;
    init.hSpooler = &monitorIdentity;
    init.hckRegistryRoot = monitorKey_;
    init.bLocal = TRUE;
    table_ = initialize_(&init, &monitorHandle_);
    return table_;
  }

  // Opens USB002 through kelomon on the test's port monitor.
  HANDLE PortOpen() {
    if (!table_ && !Initialize()) return nullptr;
    std::u16string port = u"USB002", printer = kPrinter;
    HANDLE handle = nullptr;
    if (!table_->pfnOpenPortEx(monitorHandle_, &monitorIdentity, port.data(), printer.data(), &handle, &portMonitor_)) return nullptr;
    return handle;
  }

  BOOL DocumentStart(HANDLE port, DWORD jobId = 7) {
    std::u16string printer = kPrinter, document = u"Labels";
    docInfo_ = DOC_INFO_1W{document.data(), nullptr, nullptr};
    SetLastError(0);
    return table_->pfnStartDocPort(port, printer.data(), jobId, 1, reinterpret_cast<LPBYTE>(&docInfo_));
  }

  static DWORD QueueStatus() {
    std::u16string name = kPrinter;
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, nullptr)) return 0xFFFFFFFF;
    std::vector<BYTE> buffer(4096);
    DWORD needed = 0;
    const BOOL read = GetPrinterW(printer, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed);
    ClosePrinter(printer);
    return read ? reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->Status : 0xFFFFFFFF;
  }

  // The monitor's log file: its name and lines.
  std::string LogFileName() const {
    std::string found;
    for (const auto& entry : std::filesystem::directory_iterator(HostPath("C:\\temp"))) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("kelomon_")) found = name;
    }
    return found;
  }
  std::string LogText() const { return kelo::testing::ReadHostFile(HostPath("C:\\temp\\" + LogFileName())); }
  // The log's lines without their stamps.
  // Split at the stamps: a message without its own line end runs on into the next one.
  std::vector<std::string> LogMessages() const {
    static const std::regex stamp(R"(\[[0-5][0-9]:[0-5][0-9]\.[0-9]{3}\])");
    const std::string text = LogText();
    std::vector<std::string> messages;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), stamp); it != std::sregex_iterator(); ++it) {
      auto next = std::next(it);
      const std::size_t start = static_cast<std::size_t>(it->position() + it->length());
      const std::size_t end = next == std::sregex_iterator() ? text.size() : static_cast<std::size_t>(next->position());
      std::string message = text.substr(start, end - start);
      if (!message.empty() && message.back() == '\n') message.pop_back();
      messages.push_back(message);
    }
    return messages;
  }
  bool Logged(const std::string& message) const {
    const auto messages = LogMessages();
    return std::find(messages.begin(), messages.end(), message) != messages.end();
  }
  // Whether a message starts with `start` (the last errors in some messages are whatever the thread had).
  bool LoggedStart(const std::string& start) const {
    const auto messages = LogMessages();
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& m) { return m == start || (start.back() == ':' && m.starts_with(start)); });
  }
  bool LogContains(const std::string& text) const { return LogText().find(text) != std::string::npos; }

  static constexpr char16_t kPrinter[] = u"RZ-T300 Labels";

  HMODULE module_ = nullptr;
  PFN_INITIALIZEPRINTMONITOR2 initialize_ = nullptr;
  HKEY monitorKey_ = nullptr;
  const MONITOR2* table_ = nullptr;
  HANDLE monitorHandle_ = nullptr;
  bool shutDown_ = false;
  MONITOR2 portMonitor_ = TestPortMonitor();
  DOC_INFO_1W docInfo_{};
  SYSTEMTIME loadedBefore_{}, loadedAfter_{};
};

}  // namespace kelo::monitor::testing
