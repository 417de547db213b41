/*
 * Tracks remaining ink in units against a fixed capacity and remaining roll length in micrometres,
 * and converts an RGB picture and a row count into the ink and paper they use. Levels never go
 * below zero: ink use is clamped, and an overlong feed empties the roll and reports failure.
 */
#include "kelosim/supplies.h"

#include <algorithm>

namespace kelo::sim {
namespace {

constexpr std::uint64_t kFullPixel = 3 * 255;
constexpr std::uint64_t kMicrometresPerInch = 25'400;

}  // namespace

Supplies::Supplies(std::uint64_t inkCapacity, std::uint32_t inkPercent, std::uint64_t rollLengthUm)
    : inkCapacity_(inkCapacity), ink_(0), rollUm_(rollLengthUm) {
  SetInkPercent(inkPercent);
}

std::uint32_t Supplies::InkPercent() const {
  // The config bounds the capacity so that these products stay far below 2^64.
  return static_cast<std::uint32_t>((ink_ * 100 + inkCapacity_ - 1) / inkCapacity_);
}

// Rounds down and caps the percent at 100. With capacity 1000 and 55 percent, ink_ is 550.
void Supplies::SetInkPercent(std::uint32_t percent) { ink_ = inkCapacity_ * std::min<std::uint32_t>(percent, 100) / 100; }

void Supplies::UseInk(std::uint64_t units) { ink_ -= std::min(units, ink_); }

bool Supplies::FeedRoll(std::uint64_t lengthUm) {
  if (lengthUm > rollUm_) {
    rollUm_ = 0;
    return false;
  }
  rollUm_ -= lengthUm;
  return true;
}

std::uint64_t PictureInkUnits(const std::uint8_t* rgb, std::size_t pixels) {
  std::uint64_t sum = 0;
  // Each channel adds its distance from 255. A black pixel adds 765, which is one unit, and a
  // white pixel adds nothing. The division truncates, so one mid-grey pixel (128,128,128) gives
  // 381 / 765 = 0.
  for (std::size_t i = 0; i < pixels * 3; ++i) sum += 255u - rgb[i];
  return sum / kFullPixel;
}

std::uint64_t RowsLengthUm(std::uint64_t rows, std::uint32_t dotsPerInch) {
  // Rounds up to whole micrometres. For example, 1 row at 300 dpi gives 85, and 300 rows at 300
  // dpi gives 25400.
  return (rows * kMicrometresPerInch + dotsPerInch - 1) / dotsPerInch;
}

}  // namespace kelo::sim
