// The page output of one 4 x 6 in label at 300 dpi (a 1200 x 1800 surface, 6.48 MB of page
// data) beside a memory copy of the same bytes: with no adjustment and no colour management,
// and with a colour adjustment and the material's ICC profile. Each page is written to a
// spooled document of the bench's own machine, as the driver writes it inside the spooler;
// the document is thrown away between pages, outside the timing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kelo_platform.h"
#include "page/page_pipeline.h"
#include "settings/document_settings.h"
#include "win32.h"

namespace {

constexpr LONG kWidth = 1200;
constexpr LONG kHeight = 1800;
constexpr LONG kFourInches = 101600;  // micrometres
constexpr LONG kSixInches = 152400;

void Fail(const std::string& why) {
  std::fprintf(stderr, "send_page_bench: %s\n", why.c_str());
  std::exit(1);
}

// A machine of the bench's own with the driver's colour profiles in its driver directory and
// one printer whose documents take the pages.
class Machine {
 public:
  Machine() {
    root_ = (std::filesystem::temp_directory_path() / ("kelo-page-bench-" + std::to_string(GetCurrentProcessId()))).string();
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    KeloPlatformSetRoot(root_.c_str());
    char folder[4096];
    if (KeloPlatformMapPath("C:\\Windows\\System32\\spool\\drivers\\x64\\3", folder, sizeof folder) == 0) Fail("no driver folder");
    std::filesystem::create_directories(folder);
    for (const auto& profile : std::filesystem::directory_iterator(KELO_PROFILE_FOLDER)) {
      std::filesystem::copy_file(profile.path(), std::string(folder) + "/" + profile.path().filename().string());
    }
    std::filesystem::copy_file(KELO_SPOOL_TEST_CONFIG, std::string(folder) + "/testcfg.so");
    std::ofstream(std::string(folder) + "/bench.dll") << "render driver";
    std::ofstream(std::string(folder) + "/bench.dat") << "model data";
    std::u16string name = u"Bench", environment = u"Windows x64", driverFile = u"bench.dll", dataFile = u"bench.dat",
                   configFile = u"testcfg.dll";
    DRIVER_INFO_3W driver{};
    driver.cVersion = 3;
    driver.pName = name.data();
    driver.pEnvironment = environment.data();
    driver.pDriverPath = driverFile.data();
    driver.pDataFile = dataFile.data();
    driver.pConfigFile = configFile.data();
    if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver))) Fail("driver not added");
    std::u16string printer = u"Bench", port = u"USB001";
    PRINTER_INFO_2W info{};
    info.pPrinterName = printer.data();
    info.pPortName = port.data();
    info.pDriverName = name.data();
    printer_ = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    if (!printer_) Fail("printer not added");
  }
  ~Machine() {
    ClosePrinter(printer_);
    KeloPlatformSetRoot(nullptr);
    std::filesystem::remove_all(root_);
  }
  HANDLE printer() const { return printer_; }

 private:
  std::string root_;
  HANDLE printer_ = nullptr;
};

Machine& TheMachine() {
  static Machine machine;
  return machine;
}

// A drawn-looking surface: smooth colour ramps with some white paper, bottom row first.
std::vector<BYTE> Surface() {
  std::vector<BYTE> surface(static_cast<size_t>(kWidth) * kHeight * 3);
  for (LONG row = 0; row < kHeight; ++row) {
    for (LONG column = 0; column < kWidth; ++column) {
      BYTE* p = &surface[(static_cast<size_t>(row) * kWidth + static_cast<size_t>(column)) * 3];
      const bool paper = (row / 150 + column / 150) % 3 == 0;
      p[0] = paper ? 0xFF : static_cast<BYTE>(column * 255 / kWidth);
      p[1] = paper ? 0xFF : static_cast<BYTE>(row * 255 / kHeight);
      p[2] = paper ? 0xFF : static_cast<BYTE>((row + column) & 0xFF);
    }
  }
  return surface;
}

DocumentSettings Settings(bool adjusted) {
  DocumentSettings settings;
  std::memset(&settings, 0, sizeof settings);
  settings.dmPublic.dmOrientation = DMORIENT_PORTRAIT;
  settings.dmPublic.dmCopies = 1;
  settings.dmPublic.dmPrintQuality = -4;
  settings.dmPublic.dmColor = DMCOLOR_COLOR;
  settings.dmPublic.dmMediaType = 5;
  settings.ext.CutMode = 1;
  settings.ext.cutPages = 1;
  settings.ext.CmsMode = adjusted ? 0 : 1;
  if (adjusted) {
    settings.ext.ColorR = 10;
    settings.ext.Bright = 8;
    settings.ext.Contrast = 12;
  }
  return settings;
}

void DocumentStart(HANDLE printer) {
  std::u16string name = u"bench";
  DOC_INFO_1W doc = {name.data(), nullptr, nullptr};
  if (StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc)) == 0) Fail("no document");
  StartPagePrinter(printer);
}

void SendPage(benchmark::State& state, bool adjusted) {
  Machine& machine = TheMachine();
  const std::vector<BYTE> surface = Surface();
  DocumentSettings settings = Settings(adjusted);
  const PageInput page = {machine.printer(), &settings, 300, kFourInches, kSixInches, surface.data(), kWidth, kHeight};
  for (auto _ : state) {
    state.PauseTiming();
    DocumentStart(machine.printer());
    state.ResumeTiming();
    if (!PagePipelineRun(&page)) Fail("page not sent");
    state.PauseTiming();
    AbortPrinter(machine.printer());
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(surface.size()));
}

void BM_SendPagePlain(benchmark::State& state) { SendPage(state, false); }
void BM_SendPageAdjustedManaged(benchmark::State& state) { SendPage(state, true); }

void BM_MemoryCopy(benchmark::State& state) {
  const std::vector<BYTE> source = Surface();
  std::vector<BYTE> target(source.size());
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), source.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}

BENCHMARK(BM_MemoryCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SendPagePlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SendPageAdjustedManaged)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
