// How GetPrivateProfileInt reads a value.
#pragma once

#include <string_view>

#include "win32/base.h"

namespace kelo::platform {

// A leading decimal number, or a hexadecimal one after "0x": "12abc" is 12, "0x1F" is 31.
// A negative number reads as 0, one beyond 32 bits as 0xFFFFFFFF, a value without digits as 0.
UINT ProfileNumberParse(std::u16string_view value);

}  // namespace kelo::platform
