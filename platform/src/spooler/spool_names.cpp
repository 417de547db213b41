#include "spooler/spool_names.h"

#include <algorithm>

namespace kelo::platform {

// Rejects units below 0x20 and those from 0x7F to 0x9F; an empty name passes.
bool SpoolNameIsPrintable(std::u16string_view name) {
  return std::none_of(name.begin(), name.end(), [](char16_t unit) { return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F); });
}

}  // namespace kelo::platform
