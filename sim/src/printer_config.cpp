/*
 * Checks a PrinterConfig field by field and returns an error text for the first field out of
 * range, or an empty string when all fields pass. Each limit in the anonymous namespace caps a
 * value that other code multiplies or adds, so derived times and lengths stay within their integer
 * types.
 */
#include "kelosim/printer_config.h"

namespace kelo::sim {

namespace {

// Upper bounds keep every derived time and length far from overflow.
constexpr std::uint32_t kMaxPagesPerMinute = 60'000;
constexpr std::uint32_t kMaxDotsPerInch = 4800;
constexpr std::uint64_t kMaxRollLengthUm = 1'000'000'000'000;  // 1000 km
constexpr std::uint64_t kMaxInkCapacity = 1'000'000'000'000'000;
constexpr Duration kMaxTaskTime = std::chrono::hours(24);

}  // namespace

// Checks run in a fixed order and the first failure wins, so a config with both speed 0 and ink
// 101 reports only the speed. A roll length of 0, an ink level of 0 percent and a cleaning that
// uses exactly one full cartridge all pass.
std::string PrinterConfigCheck(const PrinterConfig& config) {
  if (config.pagesPerMinute < 1 || config.pagesPerMinute > kMaxPagesPerMinute) {
    return "speed must be 1 to " + std::to_string(kMaxPagesPerMinute) + " pages per minute";
  }
  // The text says 128 bytes, but the comparison is against kPacketSize.
  if (config.memoryBytes < kPacketSize) return "memory must be at least 128 bytes";
  if (config.pageLimit < 1) return "the printer must hold at least one page";
  if (config.pageLimits.maxWidth < 1 || config.pageLimits.maxHeight < 1) {
    return "the largest page must be at least 1 x 1 pixels";
  }
  if (config.dotsPerInch < 1 || config.dotsPerInch > kMaxDotsPerInch) {
    return "resolution must be 1 to " + std::to_string(kMaxDotsPerInch) + " dots per inch";
  }
  if (config.rollLengthUm > kMaxRollLengthUm) return "roll length too large";
  if (config.inkCapacity < 1 || config.inkCapacity > kMaxInkCapacity) return "ink capacity must be 1 to 10^15";
  if (config.cleaningInk > config.inkCapacity) return "a head cleaning cannot use more than a cartridge";
  if (config.inkPercent > 100) return "ink must be 0 to 100 percent";
  // All five maintenance durations share one range: below one tick of Duration or above 24 hours
  // fails.
  for (Duration time :
       {config.cleaningTime, config.ejectTime, config.statusCheckTime, config.firmwareUpdateTime, config.cartridgeCheckTime}) {
    if (time < Duration(1) || time > kMaxTaskTime) return "maintenance times must be 1 us to 24 h";
  }
  if (config.ioTimeoutMs < 1) return "the I/O time-out must be at least 1 ms";
  return {};
}

}  // namespace kelo::sim
