#include <array>

#include "subcommand.h"

namespace kelo::cli {

std::span<const Subcommand> SubcommandTable() {
  static constexpr std::array kTable = {
      Subcommand{"sim", "run a virtual printer, or talk to a running one (sim ctl)", SimMain},
      Subcommand{"device", "add, remove and list the machine's USB printers", DeviceMain},
      Subcommand{"spooler", "run the machine's print spooler service", SpoolerMain},
      Subcommand{"printer", "add, list and remove printers", PrinterMain},
      Subcommand{"job", "list and cancel print jobs", JobMain},
      Subcommand{"driver", "install a printer driver and its language monitor", DriverMain},
      Subcommand{"print", "print PNG pictures on a printer of the render driver", PrintMain},
      Subcommand{"settings", "show or remove the settings files the driver applies to every job", SettingsMain},
      Subcommand{"status", "the printer's state, as its Status page shows it", StatusMain},
      Subcommand{"clean", "clean the printer's printhead", CleanMain},
      Subcommand{"cartridge", "tell the printer its ink cartridge is out (off) or in (on)", CartridgeMain},
      Subcommand{"check", "have the printer check its state", CheckMain},
      Subcommand{"eject", "have the printer eject paper", EjectMain},
      Subcommand{"firmware-update", "send the printer its firmware update command", FirmwareUpdateMain},
  };
  return kTable;
}

}  // namespace kelo::cli
