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
#include "monitor_exports_fixture.h"
#include "protocol/device_packet.h"

namespace {

using namespace kelo::monitor::testing;
using kelo::testing::WaitForCondition;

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
  for (const char* line :
       {"MyStartDocPort", "MyStartDocPort pfnStart Ret:1", "Start Doc:RZ-T300 Labels Port:USB002", "(sd)SetPrinter Ret:1 L:"}) {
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
  EXPECT_TRUE(kelo::testing::WaitForCondition([&] { return printer->deviceCounters().openHosts.load() == 0; }));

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
  EXPECT_TRUE(kelo::testing::WaitForCondition([&] { return printer->deviceCounters().openHosts.load() == 0; }));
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

TEST_F(MonitorExports, JobDataOutsideADocumentIsRefused) {
  HANDLE port = PortOpen();
  ASSERT_TRUE(port);
  BYTE data[16] = {};
  DWORD written = 99;
  EXPECT_FALSE(table_->pfnWritePort(port, data, sizeof data, &written));
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(table_->pfnClosePort(port));
}

}  // namespace
