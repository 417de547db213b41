/*
 * Parses unsigned decimal text bounded by a maximum, and sizes that may end in k, m or g (either
 * case) for a binary kilo, mega or giga multiple.
 */
#include "kelosim/number_text.h"

#include <charconv>

namespace kelo::sim {

std::optional<std::uint64_t> NumberParse(std::string_view text, std::uint64_t max) {
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Rejects empty text, text with trailing characters such as "12x", and values above max.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > max) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> SizeParse(std::string_view text, std::uint64_t max) {
  int shift = 0;
  if (!text.empty()) {
    switch (text.back()) {
      case 'k':
      case 'K': shift = 10; break;
      case 'm':
      case 'M': shift = 20; break;
      case 'g':
      case 'G': shift = 30; break;
      default: break;
    }
  }
  if (shift != 0) text.remove_suffix(1);
  // Bounding by max shifted right keeps the shift from overflowing: "4K" against a max of 1 MiB
  // checks 4 against 1024 and yields 4096, and a lone "K" becomes empty text and fails.
  std::optional<std::uint64_t> value = NumberParse(text, max >> shift);
  if (!value) return std::nullopt;
  return *value << shift;
}

}  // namespace kelo::sim
