// Text between the command line (UTF-8) and the spooler's wide calls (UTF-16).
#pragma once

#include <string>
#include <string_view>

#include "win32.h"

namespace kelo::cli {

std::u16string WideFromUtf8(std::string_view text);
std::string Utf8FromWide(const WCHAR* text);  // "" for none

// What a spooler error means, for messages: "no such printer (error 1801)".
std::string SpoolErrorText(DWORD error);

}  // namespace kelo::cli
