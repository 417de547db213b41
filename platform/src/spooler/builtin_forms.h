// The forms every spooler knows without being told: the standard paper sizes, whole-page
// imageable.
#pragma once

#include <span>
#include <string_view>

#include "win32/base.h"

namespace kelo::platform {

struct BuiltinForm {
  std::u16string_view name;
  LONG width;   // micrometres
  LONG length;  // micrometres
};

std::span<const BuiltinForm> BuiltinForms();

}  // namespace kelo::platform
