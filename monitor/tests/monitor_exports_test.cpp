// kelomon driven through its one export as the spooler drives it: initialisation and its
// table, opening a port on a port monitor of the test's own, starting and ending documents
// with a virtual printer's consent, the forwarding entries, shutdown, and the log.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "kelo_platform.h"
#include "monitor_test_support.h"
#include "protocol/device_packet.h"

namespace {

using kelo::monitor::testing::PrinterMachineTest;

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
PortMonitorCalls calls;
int portIdentity;  // its address is the port monitor's handle of the one port
int monitorIdentity;

BOOL WINAPI TestOpenPort(HANDLE monitor, LPWSTR name, PHANDLE handle) {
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
BOOL WINAPI TestStartDocPort(HANDLE port, LPWSTR printer, DWORD jobId, DWORD level, LPBYTE docInfo) {
  ++calls.start;
  calls.lastHandle = port;
  calls.printerName = printer;
  calls.jobId = jobId;
  calls.level = level;
  calls.docInfo = docInfo;
  return TRUE;
}
BOOL WINAPI TestEndDocPort(HANDLE port) {
  ++calls.end;
  calls.lastHandle = port;
  return TRUE;
}
BOOL WINAPI TestClosePort(HANDLE port) {
  ++calls.close;
  calls.lastHandle = port;
  return TRUE;
}
BOOL WINAPI TestGetPrinterDataFromPort(HANDLE port, DWORD controlId, LPWSTR, LPWSTR, DWORD, LPWSTR, DWORD, LPDWORD returned) {
  ++calls.getData;
  calls.lastHandle = port;
  calls.controlId = controlId;
  *returned = 42;
  return TRUE;
}
BOOL WINAPI TestSetPortTimeOuts(HANDLE port, LPCOMMTIMEOUTS, DWORD) {
  ++calls.timeouts;
  calls.lastHandle = port;
  return TRUE;
}

MONITOR2 TestPortMonitor() {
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

std::string LogName(const SYSTEMTIME& time) {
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
    initialize_ = reinterpret_cast<PFN_INITIALIZEPRINTMONITOR2>(reinterpret_cast<void (*)()>(GetProcAddress(module_, "InitializePrintMonitor2")));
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
    namespace fs = std::filesystem;
    const std::string driverFolder = HostPath("C:\\Windows\\System32\\spool\\drivers\\x64\\3");
    fs::create_directories(driverFolder);
    fs::copy_file(KELO_SPOOL_TEST_CONFIG, driverFolder + "/testcfg.so");
    std::ofstream(driverFolder + "/keloprn.dll") << "render driver";
    std::ofstream(driverFolder + "/model.dat") << "model data";
    std::u16string name = u"RZ-T300", environment = u"Windows x64", driverFile = u"keloprn.dll", dataFile = u"model.dat",
                   configFile = u"testcfg.dll";
    DRIVER_INFO_3W driver{};
    driver.cVersion = 3;
    driver.pName = name.data();
    driver.pEnvironment = environment.data();
    driver.pDriverPath = driverFile.data();
    driver.pDataFile = dataFile.data();
    driver.pConfigFile = configFile.data();
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver))) << GetLastError();
    std::u16string printerName = kPrinter, port = u"USB002";
    PRINTER_INFO_2W info{};
    info.pPrinterName = printerName.data();
    info.pPortName = port.data();
    info.pDriverName = name.data();
    HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    ASSERT_TRUE(printer) << GetLastError();
    ClosePrinter(printer);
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
    return std::any_of(messages.begin(), messages.end(), [&](const std::string& m) { return m == start || (start.back() == ':' && m.starts_with(start)); });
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

TEST_F(MonitorExports, InitialisationHandsOverTheTableAndTheMonitorHandle) {
  const MONITOR2* table = Initialize();
  ASSERT_TRUE(table);
  EXPECT_EQ(table->cbSize, 176u);
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(monitorHandle_), 1234u);
  // The entries a language monitor has, and no others.
  EXPECT_FALSE(table->pfnEnumPorts);
  EXPECT_FALSE(table->pfnOpenPort);
  EXPECT_TRUE(table->pfnOpenPortEx && table->pfnStartDocPort && table->pfnWritePort && table->pfnReadPort && table->pfnEndDocPort &&
              table->pfnClosePort && table->pfnGetPrinterDataFromPort && table->pfnSetPortTimeOuts && table->pfnShutdown);
  EXPECT_FALSE(table->pfnAddPort || table->pfnAddPortEx || table->pfnConfigurePort || table->pfnDeletePort);
  EXPECT_FALSE(table->pfnXcvOpenPort || table->pfnXcvDataPort || table->pfnXcvClosePort);
  EXPECT_FALSE(table->pfnSendRecvBidiDataFromPort || table->pfnNotifyUsedPorts || table->pfnNotifyUnusedPorts);

  // The line names the table's address in hexadecimal.
  const std::string prefix = "InitializePrinttMonitor2 Mon New:";
  const auto messages = LogMessages();
  const auto line = std::find_if(messages.begin(), messages.end(), [&](const std::string& m) { return m.starts_with(prefix); });
  ASSERT_NE(line, messages.end()) << LogText();
  EXPECT_EQ(std::stoull(line->substr(prefix.size()), nullptr, 16), reinterpret_cast<ULONG_PTR>(table)) << *line;

  table->pfnShutdown(monitorHandle_);
  shutDown_ = true;
  EXPECT_TRUE(Logged("MyShutdown")) << LogText();
}

TEST_F(MonitorExports, ASocketLibraryThatDoesNotStartGivesNoTable) {
  KeloPlatformSetSocketsReady(FALSE);
  const MONITOR2* table = Initialize();
  KeloPlatformSetSocketsReady(TRUE);
  EXPECT_FALSE(table);
  EXPECT_TRUE(Logged("Can't Initialize WinSock")) << LogText();
  EXPECT_FALSE(LoggedStart("InitializePrinttMonitor2 Mon New:")) << LogText();
  // Nothing was kept of the failed attempt: the next one starts from the beginning and succeeds.
  ASSERT_TRUE(Initialize());
}

TEST_F(MonitorExports, TheLogIsNamedByTheLoadTimeAndEveryLineIsStamped) {
  const std::string name = LogFileName();
  EXPECT_TRUE(name == LogName(loadedBefore_) || name == LogName(loadedAfter_)) << name;
  ASSERT_TRUE(Initialize());
  HANDLE port = PortOpen();
  ASSERT_TRUE(port);
  ASSERT_TRUE(table_->pfnClosePort(port));
  const std::string text = LogText();
  const std::regex stamp(R"(^\[[0-5][0-9]:[0-5][0-9]\.[0-9]{3}\])");
  std::istringstream lines(text);
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) EXPECT_TRUE(std::regex_search(line, stamp)) << line;
  EXPECT_GE(count, 2);
  // Each load starts a file of its own, named by its own time.
  table_->pfnShutdown(monitorHandle_);
  ASSERT_TRUE(FreeLibrary(module_));
  module_ = nullptr;
  table_ = nullptr;
  std::filesystem::remove(HostPath("C:\\temp\\" + name));
  Sleep(1100);
  module_ = LoadLibraryW(u"C:\\Windows\\System32\\kelomon.dll");
  ASSERT_TRUE(module_);
  EXPECT_NE(LogFileName(), "");
  EXPECT_NE(LogFileName(), name);
}

TEST_F(MonitorExports, ADocumentStartsAndEndsWithThePrintersConsent) {
  kelo::sim::VirtualPrinter* printer = PrinterPlug(2, "SIM002");
  ASSERT_TRUE(printer);
  HANDLE port = PortOpen();
  ASSERT_TRUE(port);
  EXPECT_EQ(calls.open, 1);
  EXPECT_EQ(calls.portName, u"USB002");
  EXPECT_TRUE(Logged("MyOpenPortEx:USB002 pfnOpen Ret:1")) << LogText();

  ASSERT_TRUE(DocumentStart(port, 7)) << GetLastError();
  // The port monitor got the document with the spooler's arguments, on its own port handle.
  EXPECT_EQ(calls.start, 1);
  EXPECT_EQ(calls.lastHandle, &portIdentity);
  EXPECT_EQ(calls.printerName, kPrinter);
  EXPECT_EQ(calls.jobId, 7u);
  EXPECT_EQ(calls.level, 1u);
  EXPECT_EQ(calls.docInfo, reinterpret_cast<LPBYTE>(&docInfo_));
  EXPECT_EQ(printer->printer().Snapshot().documents, 1u);
  EXPECT_EQ(QueueStatus(), static_cast<DWORD>(PRINTER_STATUS_OFFLINE));
  for (const char* line : {"MyStartDocPort", "MyStartDocPort pfnStart Ret:1", "Start Doc:RZ-T300 Labels Port:USB002",
                           "(sd)SetPrinter Ret:1 L:"}) {
    EXPECT_TRUE(LoggedStart(line)) << line << "\n" << LogText();
  }

  ASSERT_TRUE(table_->pfnEndDocPort(port));
  EXPECT_EQ(calls.end, 1);
  EXPECT_EQ(QueueStatus(), static_cast<DWORD>(PRINTER_STATUS_WAITING));
  // The printer answered EndDocument: its echo of command 8 passed every check.
  EXPECT_TRUE(LogContains("Cmd:00000008 pLen:00000030 InLen:00000020")) << LogText();
  for (const char* line : {"MyEndDocPort", "EndDocPort Ret:1 Err:", "(ed)SetPrinter Ret:1 L:", "-MyEndDocPort"}) {
    EXPECT_TRUE(LoggedStart(line)) << line << "\n" << LogText();
  }
  EXPECT_TRUE(LogContains("SetJob Ret:")) << LogText();

  // The port takes the next document, then closes on the port monitor too.
  ASSERT_TRUE(DocumentStart(port, 8));
  ASSERT_TRUE(table_->pfnEndDocPort(port));
  EXPECT_EQ(printer->printer().Snapshot().documents, 2u);
  ASSERT_TRUE(table_->pfnClosePort(port));
  EXPECT_EQ(calls.close, 1);
  EXPECT_EQ(calls.lastHandle, &portIdentity);
  EXPECT_TRUE(Logged("MyClosePort"));
}

TEST_F(MonitorExports, APrinterThatRefusesTheDocumentFailsItWithNotReady) {
  kelo::sim::VirtualPrinter* printer = PrinterPlug(2, "SIM002");
  ASSERT_TRUE(printer);
  printer->printer().SetCoverOpen(true);
  HANDLE port = PortOpen();
  ASSERT_TRUE(port);
  EXPECT_FALSE(DocumentStart(port));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_READY));
  EXPECT_TRUE(Logged("PrintStatus:00000000 PaperStatus:00000002")) << LogText();
  // Nothing of a running document: no offline status, no sender, and the device is let go.
  EXPECT_FALSE(LogContains("(sd)SetPrinter"));
  EXPECT_EQ(QueueStatus(), 0u);
  EXPECT_TRUE(kelo::monitor::testing::WaitFor([&] { return printer->deviceCounters().openHosts.load() == 0; }));

  // The port stays usable: once the cover is shut the next document starts.
  printer->printer().SetCoverOpen(false);
  EXPECT_TRUE(DocumentStart(port));
  EXPECT_TRUE(table_->pfnEndDocPort(port));
  EXPECT_TRUE(table_->pfnClosePort(port));
}

TEST_F(MonitorExports, AFailedStartDocumentExchangeFailsWithInvalidParameter) {
  kelo::sim::VirtualPrinter* printer = PrinterPlug(2, "SIM002");
  ASSERT_TRUE(printer);
  std::string error;
  ASSERT_TRUE(printer->faults().SetForNext(1, kelo::sim::Fault{kelo::sim::FaultKind::kBadEcho, std::nullopt}, &error)) << error;
  HANDLE port = PortOpen();
  ASSERT_TRUE(port);
  EXPECT_FALSE(DocumentStart(port));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(Logged("!!!! SendPrinterCmd Error:-4")) << LogText();
  EXPECT_TRUE(kelo::monitor::testing::WaitFor([&] { return printer->deviceCounters().openHosts.load() == 0; }));
  EXPECT_TRUE(table_->pfnClosePort(port));
}

TEST_F(MonitorExports, APortWithoutItsPrinterFailsWithPrinterNotFound) {
  PrinterPlug(1, "SIM001");  // the maker's printer, but on another port
  HANDLE port = PortOpen();
  ASSERT_TRUE(port);
  EXPECT_FALSE(DocumentStart(port));
  EXPECT_EQ(GetLastError(), 3012u);
  EXPECT_TRUE(LogContains("Device Open Fail USB002 ")) << LogText();

  // An unknown print queue fails the same way.
  std::u16string unknown = u"No Such Printer";
  DOC_INFO_1W doc{};
  EXPECT_FALSE(table_->pfnStartDocPort(port, unknown.data(), 9, 1, reinterpret_cast<LPBYTE>(&doc)));
  EXPECT_EQ(GetLastError(), 3012u);

  // The printer arrives: the same port now starts its document.
  ASSERT_TRUE(PrinterPlug(2, "SIM002"));
  EXPECT_TRUE(DocumentStart(port));
  EXPECT_TRUE(table_->pfnEndDocPort(port));
  EXPECT_TRUE(table_->pfnClosePort(port));
}

TEST_F(MonitorExports, TheForwardingEntriesReachThePortMonitorSaveControlIdZero) {
  HANDLE port = PortOpen();
  ASSERT_TRUE(port);
  std::u16string value = u"Status";
  DWORD returned = 0;
  SetLastError(0);
  EXPECT_FALSE(table_->pfnGetPrinterDataFromPort(port, 0, value.data(), nullptr, 0, nullptr, 0, &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(calls.getData, 0);
  EXPECT_TRUE(Logged("pfnGetPrinterData Id:00000000 Value:Status Ret:0")) << LogText();

  EXPECT_TRUE(table_->pfnGetPrinterDataFromPort(port, 0x22, value.data(), nullptr, 0, nullptr, 0, &returned));
  EXPECT_EQ(calls.getData, 1);
  EXPECT_EQ(calls.controlId, 0x22u);
  EXPECT_EQ(calls.lastHandle, &portIdentity);
  EXPECT_EQ(returned, 42u);
  EXPECT_TRUE(Logged("pfnGetPrinterData Id:00000022 Value:Status Ret:1")) << LogText();

  COMMTIMEOUTS timeouts{};
  EXPECT_TRUE(table_->pfnSetPortTimeOuts(port, &timeouts, 0));
  EXPECT_EQ(calls.timeouts, 1);
  EXPECT_TRUE(table_->pfnClosePort(port));
}

TEST_F(MonitorExports, APortThePortMonitorRefusesIsNotOpened) {
  calls.openResult = FALSE;
  calls.openError = ERROR_UNKNOWN_PORT;
  ASSERT_TRUE(Initialize());
  std::u16string port = u"USB002", printer = kPrinter;
  HANDLE handle = nullptr;
  EXPECT_FALSE(table_->pfnOpenPortEx(monitorHandle_, &monitorIdentity, port.data(), printer.data(), &handle, &portMonitor_));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PORT));
  EXPECT_TRUE(Logged("MyOpenPortEx:USB002 pfnOpen Ret:0")) << LogText();
}

TEST_F(MonitorExports, JobDataIsRefusedUntilTheJobRelayExists) {
  HANDLE port = PortOpen();
  ASSERT_TRUE(port);
  BYTE data[16] = {};
  DWORD written = 99;
  EXPECT_FALSE(table_->pfnWritePort(port, data, sizeof data, &written));
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));
  EXPECT_TRUE(table_->pfnClosePort(port));
}

}  // namespace
