// Command-line options of the subcommands: `--name VALUE`, `--name=VALUE` and `--flag`.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "subcommand.h"

namespace kelo::cli {

struct KnownOption {
  std::string_view name;  // without the dashes
  bool takesValue;
};

struct ParsedOptions {
  std::map<std::string_view, std::string_view> values;  // flags map to ""
  std::vector<std::string_view> words;                  // the arguments that are not options

  bool Has(std::string_view name) const { return values.contains(name); }
};

// Parses `args`. Options end at "--" or, with `optionsFirst`, at the first word that is not an
// option. False with `error` for an unknown or repeated option or a missing value.
bool OptionsParse(Args args, std::span<const KnownOption> known, bool optionsFirst, ParsedOptions* parsed, std::string* error);

}  // namespace kelo::cli
