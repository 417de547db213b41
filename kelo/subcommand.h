// The subcommands of `kelo`: each lives in a file of its own and has one line in the table
// (subcommand_table.cpp).
#pragma once

#include <span>
#include <string_view>

namespace kelo::cli {

using Args = std::span<const std::string_view>;

struct Subcommand {
  std::string_view name;
  std::string_view summary;  // one line for `kelo --help`
  int (*run)(Args args);     // gets the words after its name; returns the exit code
};

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

std::span<const Subcommand> SubcommandTable();

// The entry points of the subcommands.
int SimMain(Args args);
int DeviceMain(Args args);
int SpoolerMain(Args args);
int PrinterMain(Args args);
int JobMain(Args args);
int DriverMain(Args args);
int PrintMain(Args args);
int StatusMain(Args args);
int CleanMain(Args args);
int CartridgeMain(Args args);
int CheckMain(Args args);
int EjectMain(Args args);
int FirmwareUpdateMain(Args args);
int SettingsMain(Args args);

}  // namespace kelo::cli
