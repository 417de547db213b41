#include <array>

#include "subcommand.h"

namespace kelo::cli {

std::span<const Subcommand> SubcommandTable() {
  static constexpr std::array kTable = {
      Subcommand{"sim", "run a virtual printer, or talk to a running one (sim ctl)", SimMain},
  };
  return kTable;
}

}  // namespace kelo::cli
