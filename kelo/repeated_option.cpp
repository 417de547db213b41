/*
 * Splits the command words in one pass: each occurrence of the option, in either spaced or `=`
 * form, goes to values, and every other word goes to rest in its original order.
 */
#include "repeated_option.h"

namespace kelo::cli {

bool RepeatedOptionTake(Args args, std::string_view option, std::vector<std::string_view>* rest, std::vector<std::string_view>* values,
                        std::string* error) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--") {
      // "--" itself and every word after it are copied to rest unchanged, so values after it are
      // never taken.
      rest->insert(rest->end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
      break;
    }
    if (args[i] == option) {
      if (i + 1 >= args.size()) {
        *error = std::string(option) + " needs a value";
        return false;
      }
      values->push_back(args[++i]);
    } else if (args[i].starts_with(option) && args[i].size() > option.size() && args[i][option.size()] == '=') {
      values->push_back(args[i].substr(option.size() + 1));
    } else {
      rest->push_back(args[i]);
    }
  }
  return true;
}

}  // namespace kelo::cli
