// The UTF-16 form of an 8-bit string argument, so that an A call can hand it to its W twin
// (the stand-in's 8-bit code page is UTF-8). A null argument stays null.
#pragma once

#include <string>

#include "text/utf.h"
#include "win32/base.h"

namespace kelo::platform {

class WideArgument {
 public:
  explicit WideArgument(LPCSTR text) : null_(text == nullptr), text_(text ? Utf16FromUtf8(text) : std::u16string()) {}
  LPCWSTR get() const { return null_ ? nullptr : text_.c_str(); }

 private:
  bool null_;
  std::u16string text_;
};

}  // namespace kelo::platform
