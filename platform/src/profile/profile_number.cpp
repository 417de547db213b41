/*
 * Parses a profile value as an unsigned 32-bit number. It reads an optional sign, an optional "0x"
 * prefix, then digits up to the first one not valid in the base. The total is held in 64 bits and
 * saturated.
 */
#include "profile/profile_number.h"

#include <cstdint>

namespace kelo::platform {
namespace {

int DigitValue(char16_t unit) {
  if (unit >= u'0' && unit <= u'9') return unit - u'0';
  if (unit >= u'a' && unit <= u'f') return unit - u'a' + 10;
  if (unit >= u'A' && unit <= u'F') return unit - u'A' + 10;
  // 99 is at least as large as either base, so the loop stops at any non-digit. It also stops at
  // 'a' to 'f' in base 10.
  return 99;
}

}  // namespace

UINT ProfileNumberParse(std::u16string_view value) {
  bool negative = false;
  if (!value.empty() && (value.front() == u'-' || value.front() == u'+')) {
    negative = value.front() == u'-';
    value.remove_prefix(1);
  }
  int base = 10;
  if (value.size() >= 2 && value[0] == u'0' && (value[1] == u'x' || value[1] == u'X')) {
    base = 16;
    value.remove_prefix(2);
  }
  constexpr uint64_t kLimit = UINT32_MAX;
  uint64_t number = 0;
  for (char16_t unit : value) {
    const int digit = DigitValue(unit);
    if (digit >= base) break;
    number = number * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    if (number > kLimit) number = kLimit + 1;  // saturated; stays small enough to multiply
  }
  if (negative) return 0;
  return number > kLimit ? static_cast<UINT>(kLimit) : static_cast<UINT>(number);
}

}  // namespace kelo::platform
