/*
 * Lists `kelo`'s subcommands in the order that `kelo --help` and the tests walk them, each with
 * its summary, usage text, entry function and action table. A null entry function marks a
 * subcommand that is only its actions. `print`, `properties` and `discover` have no actions and
 * keep the default empty span. `sim` and `spooler` have both an entry function and actions.
 */
#include <array>

#include "form_command.h"
#include "subcommand.h"

namespace kelo::cli {

std::span<const Subcommand> SubcommandTable() {
  // Built at the first call: the usages and actions are the command files' constants.
  static const std::array kTable = {
      Subcommand{"sim", "run a virtual printer (USB or network), or talk to a running one (sim ctl)", kSimUsage, SimMain, kSimActions},
      Subcommand{"device", "add, remove and list the machine's USB printers", kDeviceUsage, nullptr, kDeviceActions},
      Subcommand{"spooler", "run the machine's print spooler service, or start, stop or ask the background one", kSpoolerUsage, SpoolerMain,
                 kSpoolerActions},
      Subcommand{"printer", "add, list and remove printers", kPrinterUsage, nullptr, kPrinterActions},
      Subcommand{"job", "list and cancel print jobs", kJobUsage, nullptr, kJobActions},
      Subcommand{"driver", "install a printer driver and its language monitor", kDriverUsage, nullptr, kDriverActions},
      Subcommand{"print", "print PNG pictures on a printer of the render driver", kPrintUsage, PrintMain},
      Subcommand{"form", "list, add and delete a printer's label sizes (forms)", kFormUsage, nullptr, kFormActions},
      Subcommand{"settings", "show or remove the settings files the driver applies to every job", kSettingsUsage, nullptr,
                 kSettingsActions},
      Subcommand{"properties", "show and use a printer's property pages on the machine's headless screen", kPropertiesUsage,
                 PropertiesMain},
      Subcommand{"discover", "list the printers the installer would find: USB and on the network", kDiscoverUsage, DiscoverMain},
  };
  // The span points into the function-local static array, so it stays valid for the whole run, and
  // every call sees the same entries.
  return kTable;
}

}  // namespace kelo::cli
