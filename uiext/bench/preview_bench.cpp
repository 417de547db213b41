// One After picture of the Appearance page as a dragged slider asks for it: a brightness move
// (the luminance buffer kept, only the way back runs) and a balance move (balance, forward and
// back), beside a plain copy of the same picture.
#include <benchmark/benchmark.h>

#include <cstring>

#include "colour_preview.h"

namespace {

class Preview {
 public:
  Preview() {
    range_ = RangeLimitBuild(table_);
    PreviewPixelsLoad(&state_, kPreviewPicture, kPreviewPictureBytes);
  }
  ~Preview() { PreviewPixelsRelease(&state_); }
  AppearancePageState& state() { return state_; }
  const BYTE* range() const { return range_; }

 private:
  BYTE table_[kRangeLimitBytes];
  const BYTE* range_;
  AppearancePageState state_{};
};

void PictureCopy(benchmark::State& run) {
  Preview preview;
  AppearancePageState& state = preview.state();
  for (auto _ : run) {
    std::memcpy(state.WorkingPixels, state.SourcePixels, state.PictureStride * state.PictureHeight);
    benchmark::DoNotOptimize(state.WorkingPixels);
  }
}

void BrightnessMove(benchmark::State& run) {
  Preview preview;
  AppearancePageState& state = preview.state();
  state.Bright = 1;
  PreviewRender(&state, preview.range(), TRUE);
  INT step = 0;
  for (auto _ : run) {
    state.Bright = 1 + (++step % 100);
    PreviewRender(&state, preview.range(), FALSE);
    benchmark::DoNotOptimize(state.WorkingPixels);
  }
}

void BalanceMove(benchmark::State& run) {
  Preview preview;
  AppearancePageState& state = preview.state();
  state.Bright = 10;
  PreviewRender(&state, preview.range(), TRUE);
  INT step = 0;
  for (auto _ : run) {
    state.ColorR = ++step % 100;
    PreviewRender(&state, preview.range(), FALSE);
    benchmark::DoNotOptimize(state.WorkingPixels);
  }
}

}  // namespace

BENCHMARK(PictureCopy);
BENCHMARK(BrightnessMove);
BENCHMARK(BalanceMove);
BENCHMARK_MAIN();
