// Ink and label roll: what printing, head cleaning and feeding use up.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelo::sim {

class Supplies {
 public:
  Supplies(std::uint64_t inkCapacity, std::uint32_t inkPercent, std::uint64_t rollLengthUm);

  // Ink left in percent, rounded up, so that 0 means empty and a drop of ink still shows 1.
  std::uint32_t InkPercent() const;
  bool InkEmpty() const { return ink_ == 0; }
  void SetInkPercent(std::uint32_t percent);
  // Uses `units` of ink, or what is left when that is less.
  void UseInk(std::uint64_t units);
  // A fresh cartridge.
  void RefillInk() { ink_ = inkCapacity_; }

  std::uint64_t RollUm() const { return rollUm_; }
  bool RollEmpty() const { return rollUm_ == 0; }
  // A new roll of `lengthUm` (0: no roll).
  void SetRollUm(std::uint64_t lengthUm) { rollUm_ = lengthUm; }
  // Feeds `lengthUm` of label. When the roll is shorter its end runs out: the roll is empty
  // and the result false.
  bool FeedRoll(std::uint64_t lengthUm);

 private:
  std::uint64_t inkCapacity_;
  std::uint64_t ink_;
  std::uint64_t rollUm_;
};

// Ink for one copy of an RGB picture of `pixels` pixels, in full-coverage pixels: each pixel
// costs (765 - r - g - b) / 765 of one, summed over the picture and rounded down.
std::uint64_t PictureInkUnits(const std::uint8_t* rgb, std::size_t pixels);

// Roll length of `rows` picture rows at `dotsPerInch`, in micrometres, rounded up.
std::uint64_t RowsLengthUm(std::uint64_t rows, std::uint32_t dotsPerInch);

}  // namespace kelo::sim
