// Throughput of the job relay: a multi-page job written through kelomon's MyWritePort as the
// spooler writes it, until the virtual printer has every page, beside the same page records
// written straight to the printer's device with plain writes. The relay's price is its
// protocol: a status exchange before every page (with the printer's 50 ms answer delay), a
// 20 ms pause between a header and its data, and the document's start and end exchanges.
// A third measurement times MyWritePort's intake alone: cutting the stream into pages.
//
// The printer runs in this process on real time at its top speed and drops what it prints,
// so that neither printing nor picture files limit what is measured.
#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_machine.h"
#include "device_lookup.h"
#include "driver_install.h"
#include "job/page_record.h"
#include "kelo_platform.h"
#include "kelosim/device_server.h"
#include "kelosim/engine_thread.h"
#include "kelosim/fault_plan.h"
#include "kelosim/logger.h"
#include "kelosim/printer.h"
#include "monitor_state.h"
#include "page_queue.h"
#include "page_stream.h"
#include "win32.h"

namespace {

constexpr int kJobPages = 8;
constexpr size_t kSpoolerChunk = 64 * 1024;  // what the spooler hands over per call

// Counts what the printer printed and lets it go.
class DroppingTray final : public kelo::sim::PageSink {
 public:
  void PagePrinted(kelo::sim::PagePtr, std::uint32_t) override { printed_.fetch_add(1); }

 private:
  std::atomic<std::uint32_t> printed_{0};
};

// A virtual printer on the machine's USB port 2, its device socket in the machine's root.
class BenchPrinter {
 public:
  explicit BenchPrinter(const kelo::testing::BenchMachine& machine)
      : printer_(Config(), clock_, tray_), engine_(printer_, clock_), device_(printer_, faults_, clock_, log_, Config().ioTimeoutMs) {
    const std::string socket = machine.root() + "/printer.sock";
    std::string error;
    if (!engine_.Start() || !device_.Start(socket, &error)) machine.Fail("printer: " + error);
    KeloUsbPrinter entry{};
    entry.portNumber = 2;
    entry.portDescription = entry.deviceDescription = entry.friendlyName = "Veltrane RZ T300";
    entry.serial = "BENCH002";
    entry.vendorId = 0x4B45;
    entry.productId = 0x0300;
    entry.hostEndpoint = socket.c_str();
    if (!KeloPlatformRegisterUsbPrinter(&entry)) machine.Fail("USB printer not registered");
  }
  ~BenchPrinter() {
    device_.Stop();
    engine_.Stop();
  }
  std::uint32_t Received() { return printer_.Snapshot().pagesReceived; }

 private:
  static kelo::sim::PrinterConfig Config() {
    kelo::sim::PrinterConfig config;
    config.pagesPerMinute = 60000;
    config.memoryBytes = 512u << 20;
    // Supplies that never run out, however long the run.
    config.rollLengthUm = 1'000'000'000'000;
    config.inkCapacity = 1'000'000'000'000'000;
    return config;
  }

  kelo::sim::SteadyClock clock_;
  kelo::sim::Logger log_{[](std::string_view) {}};
  kelo::sim::FaultPlan faults_;
  DroppingTray tray_;
  kelo::sim::Printer printer_;
  kelo::sim::EngineThread engine_;
  kelo::sim::DeviceServer device_;
};

BOOL WINAPI PortOpen(HANDLE, LPWSTR, PHANDLE handle) {
  *handle = reinterpret_cast<HANDLE>(1);
  return TRUE;
}
BOOL WINAPI PortDocument(HANDLE, LPWSTR, DWORD, DWORD, LPBYTE) { return TRUE; }
BOOL WINAPI PortHandle(HANDLE) { return TRUE; }

// A machine with a print queue on USB002, its printer, and kelomon loaded as the spooler
// loads it with a port open on that queue.
class Machine {
 public:
  Machine() {
    printer_ = std::make_unique<BenchPrinter>(machine_);
    QueueAdd();
    MonitorLoad();
  }
  ~Machine() {
    table_->pfnClosePort(port_);
    table_->pfnShutdown(monitorHandle_);
    FreeLibrary(module_);
  }

  const MONITOR2* table() const { return table_; }
  HANDLE port() const { return port_; }
  BenchPrinter& printer() { return *printer_; }
  [[noreturn]] void Fail(const std::string& why) const { machine_.Fail(why); }

 private:
  void QueueAdd() {
    kelo::testing::TestDriver driver;
    driver.name = u"RZ-T300";
    driver.configLibrary = KELO_SPOOL_TEST_CONFIG;
    if (!kelo::testing::TestDriverInstall(driver)) Fail("driver not added");
    HANDLE printer = kelo::testing::TestQueueAdd(u"Bench Labels", u"USB002", driver.name);
    if (!printer) Fail("print queue not added");
    ClosePrinter(printer);
  }

  void MonitorLoad() {
    std::filesystem::create_directories(kelo::testing::MachinePath("C:\\Windows\\System32"));
    std::filesystem::copy_file(KELOMON_LIBRARY, kelo::testing::MachinePath("C:\\Windows\\System32\\kelomon.so"));
    module_ = LoadLibraryW(u"C:\\Windows\\System32\\kelomon.dll");
    if (!module_) Fail("kelomon not loaded");
    auto initialize =
        reinterpret_cast<PFN_INITIALIZEPRINTMONITOR2>(reinterpret_cast<void (*)()>(GetProcAddress(module_, "InitializePrintMonitor2")));
    MONITORINIT init{};
    init.cbSize = sizeof init;
    init.bLocal = TRUE;
    table_ = initialize ? initialize(&init, &monitorHandle_) : nullptr;
    if (!table_) Fail("kelomon not initialised");
    portMonitor_.cbSize = sizeof portMonitor_;
    portMonitor_.pfnOpenPort = PortOpen;
    portMonitor_.pfnStartDocPort = PortDocument;
    portMonitor_.pfnEndDocPort = PortHandle;
    portMonitor_.pfnClosePort = PortHandle;
    std::u16string port = u"USB002", queue = u"Bench Labels";
    if (!table_->pfnOpenPortEx(monitorHandle_, nullptr, port.data(), queue.data(), &port_, &portMonitor_)) Fail("port not opened");
  }

  kelo::testing::BenchMachine machine_{"relay_bench"};
  std::unique_ptr<BenchPrinter> printer_;
  HMODULE module_ = nullptr;
  const MONITOR2* table_ = nullptr;
  HANDLE monitorHandle_ = nullptr;
  MONITOR2 portMonitor_{};
  HANDLE port_ = nullptr;
};

Machine& TheMachine() {
  static Machine machine;
  return machine;
}

// A job of kJobPages page records of a width x height picture, as one stream.
std::vector<BYTE> JobStream(LONG width, LONG height) {
  PageHeader header;
  if (!PageHeaderInit(&header, width, height)) TheMachine().Fail("no such page");
  std::vector<BYTE> stream;
  for (int page = 0; page < kJobPages; ++page) {
    const size_t start = stream.size();
    stream.resize(start + PAGE_HEADER_SIZE + header.DataLength);
    PageHeaderEncode(&header, stream.data() + start);
    for (size_t i = start + PAGE_HEADER_SIZE; i < stream.size(); ++i) stream[i] = static_cast<BYTE>(i * 7 + page);
  }
  return stream;
}

void WaitReceived(std::uint32_t pages) {
  while (TheMachine().printer().Received() < pages) Sleep(1);
}

// The job through MyWritePort, from the document's start to its end (which waits for the
// sender to have sent every page).
void BM_RelayThroughMyWritePort(benchmark::State& state) {
  Machine& machine = TheMachine();
  const std::vector<BYTE> stream = JobStream(static_cast<LONG>(state.range(0)), static_cast<LONG>(state.range(1)));
  std::u16string queue = u"Bench Labels", document = u"Labels";
  DOC_INFO_1W doc{document.data(), nullptr, nullptr};
  for (auto _ : state) {
    const std::uint32_t before = machine.printer().Received();
    if (!machine.table()->pfnStartDocPort(machine.port(), queue.data(), 1, 1, reinterpret_cast<LPBYTE>(&doc))) {
      state.SkipWithError("document not started");
      break;
    }
    for (size_t offset = 0; offset < stream.size(); offset += kSpoolerChunk) {
      const DWORD size = static_cast<DWORD>(std::min(kSpoolerChunk, stream.size() - offset));
      DWORD written = 0;
      machine.table()->pfnWritePort(machine.port(), const_cast<BYTE*>(stream.data() + offset), size, &written);
    }
    machine.table()->pfnEndDocPort(machine.port());
    if (machine.printer().Received() != before + kJobPages) state.SkipWithError("pages lost");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations() * kJobPages), benchmark::Counter::kIsRate);
}

// The same page records written to the same kind of device handle, each header and each
// page's data in one plain overlapped write, with nothing asked of the printer.
void BM_PlainDeviceWrites(benchmark::State& state) {
  Machine& machine = TheMachine();
  const std::vector<BYTE> stream = JobStream(static_cast<LONG>(state.range(0)), static_cast<LONG>(state.range(1)));
  PageHeader header;
  PageHeaderDecode(stream.data(), &header);
  const size_t record = PAGE_HEADER_SIZE + header.DataLength;
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  for (auto _ : state) {
    const std::uint32_t before = machine.printer().Received();
    HANDLE device = OpenPrinterDevice(u"USB002");
    if (device == INVALID_HANDLE_VALUE) {
      state.SkipWithError("device not opened");
      break;
    }
    for (size_t offset = 0; offset < stream.size(); offset += record) {
      for (auto [at, size] : {std::pair<size_t, DWORD>{offset, PAGE_HEADER_SIZE}, {offset + PAGE_HEADER_SIZE, header.DataLength}}) {
        OVERLAPPED overlapped{};
        overlapped.hEvent = event;
        DWORD written = 0;
        if (!WriteFile(device, stream.data() + at, size, nullptr, &overlapped) && GetLastError() != ERROR_IO_PENDING) break;
        GetOverlappedResult(device, &overlapped, &written, TRUE);
      }
    }
    WaitReceived(before + kJobPages);
    CloseHandle(device);
  }
  CloseHandle(event);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations() * kJobPages), benchmark::Counter::kIsRate);
}

// MyWritePort's own work: the job cut into queued pages, in the spooler's chunks.
void BM_StreamIntoPages(benchmark::State& state) {
  const std::vector<BYTE> stream = JobStream(static_cast<LONG>(state.range(0)), static_cast<LONG>(state.range(1)));
  PortContext port{};
  InitializeCriticalSection(&port.queueLock);
  port.pageSemaphore = CreateSemaphoreW(nullptr, 0, 0x7FFFFFFF, nullptr);
  for (auto _ : state) {
    for (size_t offset = 0; offset < stream.size(); offset += kSpoolerChunk) {
      PageStreamConsume(&port, stream.data() + offset, static_cast<DWORD>(std::min(kSpoolerChunk, stream.size() - offset)));
    }
    PageQueueDiscard(&port);
  }
  CloseHandle(port.pageSemaphore);
  DeleteCriticalSection(&port.queueLock);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}

// A 4 x 6 inch label at 300 dpi and a 2 x 1 inch one. The machine is shared: the median of
// three runs of at least two seconds each.
void LabelsOnASharedMachine(benchmark::internal::Benchmark* run) {
  run->Args({1200, 1800})
      ->Args({600, 300})
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(2.0)
      ->Repetitions(3)
      ->ReportAggregatesOnly(true);
}
BENCHMARK(BM_RelayThroughMyWritePort)->Apply(LabelsOnASharedMachine);
BENCHMARK(BM_PlainDeviceWrites)->Apply(LabelsOnASharedMachine);
BENCHMARK(BM_StreamIntoPages)->Args({1200, 1800})->Args({600, 300})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
