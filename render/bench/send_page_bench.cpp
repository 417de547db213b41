// The page output of one 4 x 6 in label at 300 dpi (a 1200 x 1800 surface, 6.48 MB of page
// data) beside a memory copy of the same bytes: with no adjustment and no colour management,
// and with a colour adjustment and the material's ICC profile. Each page is written to a
// spooled document of the bench's own machine, as the driver writes it inside the spooler;
// the document is thrown away between pages, outside the timing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_machine.h"
#include "driver_install.h"
#include "page/page_pipeline.h"
#include "settings/document_settings.h"
#include "win32.h"

namespace {

constexpr LONG kWidth = 1200;
constexpr LONG kHeight = 1800;
constexpr LONG kFourInches = 101600;  // micrometres
constexpr LONG kSixInches = 152400;

// A machine of the bench's own with the driver's colour profiles in its driver directory and
// one printer whose documents take the pages.
class Machine {
 public:
  Machine() {
    const std::string folder = kelo::testing::MachinePath(kelo::testing::kDriverFolder);
    std::filesystem::create_directories(folder);
    for (const auto& profile : std::filesystem::directory_iterator(KELO_PROFILE_FOLDER)) {
      std::filesystem::copy_file(profile.path(), folder + "/" + profile.path().filename().string());
    }
    kelo::testing::TestDriver driver;
    driver.name = u"Bench";
    driver.configLibrary = KELO_SPOOL_TEST_CONFIG;
    driver.driverFile = u"bench.dll";
    driver.dataFile = u"bench.dat";
    if (!kelo::testing::TestDriverInstall(driver)) machine_.Fail("driver not added");
    printer_ = kelo::testing::TestQueueAdd(u"Bench", u"USB001", driver.name);
    if (!printer_) machine_.Fail("printer not added");
  }
  ~Machine() { ClosePrinter(printer_); }
  HANDLE printer() const { return printer_; }
  [[noreturn]] void Fail(const std::string& why) const { machine_.Fail(why); }

 private:
  kelo::testing::BenchMachine machine_{"send_page_bench"};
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
  if (StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc)) == 0) TheMachine().Fail("no document");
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
    if (!PagePipelineRun(&page)) TheMachine().Fail("page not sent");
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
