// Options that may be given more than once (`--set A=1 --set B=2`), taken out of the words
// before the other options are parsed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "subcommand.h"

namespace kelo::cli {

// Moves every `--NAME VALUE` and `--NAME=VALUE` of `option` ("--set") before any "--" into
// *values and the other words into *rest; false with `error` when the last one lacks its value.
bool RepeatedOptionTake(Args args, std::string_view option, std::vector<std::string_view>* rest, std::vector<std::string_view>* values,
                        std::string* error);

}  // namespace kelo::cli
