// The names the spooler takes for printers and drivers, checked before anything is done so
// that a refusal says why in words, and names shown safely in messages.
#pragma once

#include <string>
#include <string_view>

namespace kelo::cli {

// Why the spooler refuses a printer name (1 to 220 characters, no control character, no
// backslash or comma); "" when it takes it.
std::string PrinterNameProblem(std::string_view name);
// Why it refuses a driver or monitor name (1 to 255 characters, no control character, no
// backslash); "" when it takes it.
std::string DriverNameProblem(std::string_view name);

// The name in double quotes with control characters written as \t, \n, \r or \xNN.
std::string NameShown(std::string_view name);

}  // namespace kelo::cli
