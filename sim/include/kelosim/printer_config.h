// What kind of printer the virtual printer is: speed, memory, page limits, supplies and how
// long its maintenance takes. The defaults make a plausible desk label printer.
#pragma once

#include <cstdint>
#include <string>

#include "kelosim/clock.h"
#include "kelosim/page_header.h"

namespace kelo::sim {

struct PrinterConfig {
  std::uint32_t pagesPerMinute = 20;      // each copy of a page takes 60 s / this
  std::uint32_t memoryBytes = 64u << 20;  // page data it can hold
  std::uint32_t pageLimit = 64;           // pages it can hold
  PageLimits pageLimits{4096, 65536};
  std::uint32_t dotsPerInch = 300;  // turns picture rows into roll length

  std::uint64_t rollLengthUm = 50'000'000;  // a full roll: 50 m
  // Ink is counted in full-coverage pixels: a pixel costs (765 - r - g - b) / 765 of one.
  // The default cartridge prints 100 fully covered 4 x 6 inch labels at 300 dpi.
  std::uint64_t inkCapacity = 216'000'000;
  std::uint32_t inkPercent = 100;         // ink in the cartridge at start
  std::uint64_t cleaningInk = 2'160'000;  // one head cleaning: 1 % of a cartridge
  std::uint64_t ejectFeedUm = 30'000;     // what EjectPaper feeds out

  Duration cleaningTime = std::chrono::seconds(8);
  Duration ejectTime = std::chrono::seconds(1);
  Duration statusCheckTime = std::chrono::seconds(5);
  Duration firmwareUpdateTime = std::chrono::seconds(30);
  Duration cartridgeCheckTime = std::chrono::seconds(3);

  // Real-time bound on a host that stops reading answers or stalls inside a packet or page.
  int ioTimeoutMs = 5000;
};

// What is wrong with `config`, or empty when the printer can run with it.
std::string PrinterConfigCheck(const PrinterConfig& config);

}  // namespace kelo::sim
