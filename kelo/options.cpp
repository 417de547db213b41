/*
 * Parses subcommand arguments in one left-to-right pass, sending each into the words list or, by
 * option name, into the values map. The result is reset first, so after an error it holds only
 * what came before the bad argument.
 */
#include "options.h"

namespace kelo::cli {

bool OptionsParse(Args args, std::span<const KnownOption> known, bool optionsFirst, ParsedOptions* parsed, std::string* error) {
  *parsed = ParsedOptions{};
  bool optionsOver = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // Only arguments starting with '--' are options, so '-x' or a lone '-' is taken as a word.
    if (optionsOver || !arg.starts_with("--")) {
      parsed->words.push_back(arg);
      // After a word, options end only when optionsFirst is set; otherwise an option may still
      // follow the word.
      optionsOver = optionsFirst;
      continue;
    }
    if (arg == "--") {
      optionsOver = true;
      continue;
    }
    std::string_view name = arg.substr(2);
    std::string_view value;
    std::size_t equals = name.find('=');
    bool inlineValue = equals != std::string_view::npos;
    if (inlineValue) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    const KnownOption* option = nullptr;
    for (const KnownOption& candidate : known) {
      if (candidate.name == name) option = &candidate;
    }
    if (!option) {
      *error = "unknown option --" + std::string(name);
      return false;
    }
    // Checked before storing, so a repeated option fails even when both values are the same.
    if (parsed->Has(name)) {
      *error = "--" + std::string(name) + " given twice";
      return false;
    }
    if (option->takesValue && !inlineValue) {
      if (i + 1 >= args.size()) {
        *error = "--" + std::string(name) + " needs a value";
        return false;
      }
      value = args[++i];
    } else if (!option->takesValue && inlineValue) {
      *error = "--" + std::string(name) + " takes no value";
      return false;
    }
    parsed->values.emplace(option->name, value);
  }
  return true;
}

}  // namespace kelo::cli
