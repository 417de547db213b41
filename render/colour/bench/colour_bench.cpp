// One 1200 x 1800 page through each adjustment path and the colour transform, beside a plain
// copy of the same buffer, in one run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "colour/colour_transform.h"
#include "colour/colour_adjust.h"
#include "kelo_platform.h"

namespace {

constexpr LONG kWidth = 1200;
constexpr LONG kHeight = 1800;
// One page of tightly packed three-byte pixels: 3 x 1200 x 1800 = 6,480,000 bytes, the byte count
// that every benchmark reports per iteration.
constexpr size_t kBytes = 3 * static_cast<size_t>(kWidth) * kHeight;
// The Transform benchmark opens this path, so main has to copy the shipped profile to the host
// path that KeloPlatformMapPath gives for it before any benchmark runs.
const char kProfile[] = "c:\\bench\\zuna_glossy_high.icm";

// A label-like page: white background, colour ramps, a photo-like noisy area and text-like black.
const std::vector<BYTE>& Page() {
  // The lambda runs once, on the first call, and every benchmark calls Page() before its timed
  // loop, so building the page is never timed and all benchmarks read the same bytes.
  static const std::vector<BYTE> page = [] {
    std::vector<BYTE> bytes(kBytes, 0xFF);
    // A fixed seed makes the noisy band the same on every run, so results from different runs can
    // be compared.
    std::mt19937 random(1);
    for (LONG y = 0; y < kHeight; ++y) {
      for (LONG x = 0; x < kWidth; ++x) {
        BYTE* p = &bytes[3 * (static_cast<size_t>(y) * kWidth + x)];
        // The page has three bands of 600 rows: ramps above row 600, noise up to row 1200, then
        // black marks on white. For example, at x = 600 in the ramp band the first byte is 600 *
        // 255 / 1200 = 127.
        if (y < 600) {
          p[0] = static_cast<BYTE>(x * 255 / kWidth), p[1] = static_cast<BYTE>(y * 255 / 600),
          p[2] = static_cast<BYTE>(255 - x * 255 / kWidth);
        } else if (y < 1200) {
          // The three low bytes of one 32-bit draw make neighbouring pixels differ, so the
          // luminance path's reuse of the previous pixel's result rarely applies in this band.
          const unsigned noise = static_cast<unsigned>(random());
          p[0] = static_cast<BYTE>(noise), p[1] = static_cast<BYTE>(noise >> 8), p[2] = static_cast<BYTE>(noise >> 16);
        } else if ((x / 6 + y / 9) % 5 == 0) {
          p[0] = p[1] = p[2] = 0;
        }
      }
    }
    return bytes;
  }();
  return page;
}

void PlainCopy(benchmark::State& state) {
  const std::vector<BYTE>& page = Page();
  for (auto _ : state) {
    // The buffer is allocated and freed inside the loop, as ColourAdjust allocates a new picture
    // on every call, so the baseline includes the same allocation cost.
    BYTE* copy = static_cast<BYTE*>(std::malloc(kBytes));
    std::memcpy(copy, page.data(), kBytes);
    benchmark::DoNotOptimize(copy);
    std::free(copy);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void Adjust(benchmark::State& state, KeloprnExtT ext) {
  const std::vector<BYTE>& page = Page();
  for (auto _ : state) {
    BYTE* picture = ColourAdjust(page.data(), kWidth, kHeight, &ext);
    benchmark::DoNotOptimize(picture);
    std::free(picture);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

// With every setting at zero, ColourAdjust takes its plain copy path.
void AdjustNone(benchmark::State& state) { Adjust(state, KeloprnExtT{}); }

// Only balance is set here, which selects the balance-only path.
void AdjustBalance(benchmark::State& state) {
  KeloprnExtT ext{};
  ext.ColorR = -20;
  ext.ColorB = 15;
  Adjust(state, ext);
}

// A nonzero brightness or contrast selects the luminance path, with the balance applied first.
void AdjustLuminance(benchmark::State& state) {
  KeloprnExtT ext{};
  ext.ColorG = 10;
  ext.Bright = 20;
  ext.Contrast = 30;
  Adjust(state, ext);
}

// Mono selects the grey variant of the luminance path.
void AdjustMono(benchmark::State& state) {
  KeloprnExtT ext{};
  ext.Mono = 1;
  Adjust(state, ext);
}

void Transform(benchmark::State& state) {
  const std::vector<BYTE>& page = Page();
  // Unlike the other benchmarks, this one fills a single output buffer that is allocated once,
  // outside the timing.
  std::vector<BYTE> out(kBytes);
  for (auto _ : state) {
    // Here 1,200 x 1,800 = 2,160,000 pixels are converted. Any nonzero result means there is no
    // usable profile, so the benchmark stops with an error rather than timing a failure.
    if (ColourTransform(out.data(), page.data(), static_cast<DWORD>(kWidth * kHeight), kProfile, 0) != 0) {
      state.SkipWithError("no transform: is the profile there?");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(AdjustNone)->Unit(benchmark::kMillisecond);
BENCHMARK(AdjustBalance)->Unit(benchmark::kMillisecond);
BENCHMARK(AdjustLuminance)->Unit(benchmark::kMillisecond);
BENCHMARK(AdjustMono)->Unit(benchmark::kMillisecond);
BENCHMARK(Transform)->Unit(benchmark::kMillisecond);

}  // namespace

// A machine of its own under the temporary folder, with the shipped profile in it.
int main(int argc, char** argv) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("kelo-colour-bench-" + std::to_string(std::random_device()()));
  std::filesystem::create_directories(root);
  KeloPlatformSetRoot(root.c_str());
  char host[4096];
  const size_t length = KeloPlatformMapPath(kProfile, host, sizeof host);
  std::filesystem::create_directories(std::filesystem::path(std::string(host, length)).parent_path());
  std::filesystem::copy_file(std::string(KELO_PROFILE_FOLDER) + "/zuna_glossy_high.icm", std::string(host, length));

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  KeloPlatformSetRoot(nullptr);
  std::filesystem::remove_all(root);
  return 0;
}
