// Names handed to the registry calls: NULL is the empty name; 8-bit names are UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "text/utf.h"
#include "win32/base.h"

namespace kelo::platform {

inline std::u16string RegistryWideName(LPCSTR name) { return name ? Utf16FromUtf8(name) : std::u16string(); }
inline std::u16string_view RegistryWideName(LPCWSTR name) { return name ? std::u16string_view(name) : std::u16string_view(); }

}  // namespace kelo::platform
