// The maintenance commands (`kelo status`, `clean`, `cartridge`, `check`, `eject`,
// `firmware-update`): the buttons of the printer's Status page, one line each in one table
// (maintenance_command_table.cpp), each calling one export of keloremon.
#pragma once

#include <span>
#include <string_view>

#include "maintenance_call.h"

namespace kelo::cli {

// A word a command takes and the argument it hands the export.
struct MaintenanceWord {
  std::string_view word;
  INT argument;
};

struct MaintenanceCommand {
  std::string_view name;
  std::string_view summary;                // one line for `kelo --help`
  std::string_view usage;                  // what `kelo NAME --help` prints
  std::span<const MaintenanceWord> words;  // the one word it takes; empty: none
  BOOL (*call)(const MaintenanceExports& exports, HANDLE printer, INT argument, StatusReply* reply);
};

std::span<const MaintenanceCommand> MaintenanceCommandTable();

// Runs `command` on the words after its name: `[--printer NAME]` and its word, the usage
// when asked.
int MaintenanceCommandRun(const MaintenanceCommand& command, Args args);

}  // namespace kelo::cli
