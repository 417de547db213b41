#include <array>

#include "subcommand.h"

namespace kelo::cli {

std::span<const Subcommand> SubcommandTable() {
  static constexpr std::array kTable = {
      Subcommand{"sim", "run a virtual printer, or talk to a running one (sim ctl)", SimMain},
      Subcommand{"device", "add, remove and list the machine's USB printers", DeviceMain},
  };
  return kTable;
}

}  // namespace kelo::cli
