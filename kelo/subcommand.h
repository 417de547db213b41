// The subcommands of `kelo`: each lives in a file of its own and has one line in the table
// (subcommand_table.cpp) with its usage. A subcommand made of actions (`kelo printer add`)
// keeps a table of them beside its code, each action with its own usage. `--help` at any
// level prints that level's usage; the tables answer it, so a command never checks for it.
#pragma once

#include <span>
#include <string_view>

namespace kelo::cli {

using Args = std::span<const std::string_view>;

struct Action {
  std::string_view name;
  std::string_view usage;  // what `kelo COMMAND NAME --help` prints
  int (*run)(Args args);   // gets the words after its name; returns the exit code
};

struct Subcommand {
  std::string_view name;
  std::string_view summary;  // one line for `kelo --help`
  std::string_view usage;    // what `kelo NAME --help` prints
  // Gets the words after its name when they do not start with one of `actions`; null for a
  // subcommand that is only its actions.
  int (*run)(Args args);
  std::span<const Action> actions = {};
};

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

std::span<const Subcommand> SubcommandTable();

// The subcommands, their usages and their actions, from the files that hold them.
int SimMain(Args args);
extern const char kSimUsage[];
extern const std::span<const Action> kSimActions;

int DeviceMain(Args args);
extern const char kDeviceUsage[];
extern const std::span<const Action> kDeviceActions;

int SpoolerMain(Args args);
extern const char kSpoolerUsage[];
extern const std::span<const Action> kSpoolerActions;

extern const char kPrinterUsage[];
extern const std::span<const Action> kPrinterActions;

extern const char kJobUsage[];
extern const std::span<const Action> kJobActions;

extern const char kDriverUsage[];
extern const std::span<const Action> kDriverActions;

int PrintMain(Args args);
extern const char kPrintUsage[];

extern const char kSettingsUsage[];
extern const std::span<const Action> kSettingsActions;

int PropertiesMain(Args args);
extern const char kPropertiesUsage[];
int DiscoverMain(Args args);
extern const char kDiscoverUsage[];

}  // namespace kelo::cli
