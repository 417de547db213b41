/*
 * Defines the maintenance subcommands as one constant table, where each entry pairs a name, help
 * text, an optional set of accepted words and an adapter that calls one member of
 * MaintenanceExports. MaintenanceCommandTable hands the table out. MaintenanceCommandRun parses
 * the words after a command's name and turns its single word, if the entry has words, into an INT
 * argument. It then gives MaintenanceCallRun a lambda that forwards to the entry's adapter. All
 * adapters share one signature so the table can hold them as plain function pointers, and those
 * that take no word ignore the INT.
 */
#include "maintenance_command_table.h"

#include <string>

#include "command_dispatch.h"
#include "options.h"

namespace kelo::cli {
namespace {

constexpr char kStatusUsage[] = R"(usage: kelo status [--printer NAME]

Asks the printer for its state through keloremon and the language monitor of the running
spooler service (`kelo spooler`), and prints it as the printer's Status page shows it:
printer status, pages queued in the printer, paper, ink remaining and free memory (MiB).
Without --printer it asks the only printer of the RZ-T300 driver. Prints "The printer
status is unknown" and exits with 1 when the printer did not answer.
)";

constexpr char kCleanUsage[] = R"(usage: kelo clean [--printer NAME]

Has the printer clean its printhead, through keloremon and the language monitor of the
running spooler service, and prints the status the printer answered with (as `kelo status`).
Exits with 1 when the printer did not answer.
)";

constexpr char kCartridgeUsage[] = R"(usage: kelo cartridge on|off [--printer NAME]

Tells the printer that its ink cartridge is taken out (off) or put in again (on), through
keloremon and the language monitor of the running spooler service, and prints the status
the printer answered with (as `kelo status`). Exits with 1 when the printer did not answer.
)";

constexpr char kCheckUsage[] = R"(usage: kelo check [--printer NAME]

Has the printer check its state, through keloremon and the language monitor of the running
spooler service, and prints the status the printer answered with (as `kelo status`).
Exits with 1 when the printer did not answer.
)";

constexpr char kEjectUsage[] = R"(usage: kelo eject [--printer NAME]

Has the printer eject paper, through keloremon and the language monitor of the running
spooler service, and prints the status the printer answered with (as `kelo status`).
Exits with 1 when the printer did not answer.
)";

constexpr char kFirmwareUpdateUsage[] = R"(usage: kelo firmware-update [--printer NAME]

Sends the printer its firmware update command, through keloremon and the language monitor
of the running spooler service, and prints the status the printer answered with (as
`kelo status`). Exits with 1 when the printer did not answer.
)";

// Each word maps to the INT that CartridgeCall hands to changeCartridge; a command with a
// non-empty words span takes exactly one of these.
constexpr MaintenanceWord kCartridgeWords[] = {{"on", CARTRIDGE_ON}, {"off", CARTRIDGE_OFF}};

// The one option the maintenance commands accept; true means --printer needs a value, given either
// as the next argument or after '='.
constexpr KnownOption kOptions[] = {{"printer", true}};

// The exports, as the Status page's buttons call them.
BOOL StatusCall(const MaintenanceExports& exports, HANDLE printer, INT, StatusReply* reply) {
  return exports.getPrinterStatus(printer, reply);
}
BOOL CleanCall(const MaintenanceExports& exports, HANDLE printer, INT, StatusReply* reply) {
  // CLEAN_ARGUMENT_DEFAULT goes to the export unchanged, because clean offers no word to pick
  // another argument.
  return exports.prnHeadClening(printer, CLEAN_ARGUMENT_DEFAULT, reply);
}
BOOL CartridgeCall(const MaintenanceExports& exports, HANDLE printer, INT which, StatusReply* reply) {
  return exports.changeCartridge(printer, which, reply);
}
BOOL CheckCall(const MaintenanceExports& exports, HANDLE printer, INT, StatusReply* reply) { return exports.checkStatus(printer, reply); }
BOOL EjectCall(const MaintenanceExports& exports, HANDLE printer, INT, StatusReply* reply) { return exports.ejectPaper(printer, reply); }
BOOL FirmwareUpdateCall(const MaintenanceExports& exports, HANDLE printer, INT, StatusReply* reply) {
  return exports.fwUpdate(printer, reply);
}

// Entries with {} as words take no word and their adapters ignore the INT; cartridge is the one
// entry with words.
constexpr MaintenanceCommand kTable[] = {
    {"status", "the printer's state, as its Status page shows it", kStatusUsage, {}, StatusCall},
    {"clean", "clean the printer's printhead", kCleanUsage, {}, CleanCall},
    {"cartridge", "tell the printer its ink cartridge is out (off) or in (on)", kCartridgeUsage, kCartridgeWords, CartridgeCall},
    {"check", "have the printer check its state", kCheckUsage, {}, CheckCall},
    {"eject", "have the printer eject paper", kEjectUsage, {}, EjectCall},
    {"firmware-update", "send the printer its firmware update command", kFirmwareUpdateUsage, {}, FirmwareUpdateCall},
};

}  // namespace

std::span<const MaintenanceCommand> MaintenanceCommandTable() { return kTable; }

int MaintenanceCommandRun(const MaintenanceCommand& command, Args args) {
  // Help is checked before parsing, so `--help` or a leading 'help' shows the usage even when the
  // rest would not parse.
  if (HelpAsked(args) || (!args.empty() && args[0] == "help")) return UsageShow(command.usage);
  ParsedOptions options;
  std::string error;
  // A command with words takes exactly one of them. For example, `cartridge off --printer P`
  // leaves words = {"off"} and passes the count check, while `status off` fails it.
  const size_t wordCount = command.words.empty() ? 0 : 1;
  // optionsFirst is false, so --printer may come before or after the word.
  if (!OptionsParse(args, kOptions, false, &options, &error)) return UsageError(command.name, error);
  if (options.words.size() != wordCount) {
    return UsageError(command.name, wordCount ? "wrong number of arguments" : "takes no arguments but --printer");
  }
  INT argument = 0;
  if (wordCount) {
    const MaintenanceWord* chosen = nullptr;
    // The loop does not stop at a match; with distinct words, at most one entry can match.
    for (const MaintenanceWord& word : command.words) {
      if (word.word == options.words[0]) chosen = &word;
    }
    if (!chosen) {
      std::string choices;
      // Joins the choices with ' or ' (for cartridge, 'on or off') for the error that names the
      // rejected word.
      for (const MaintenanceWord& word : command.words) choices += (choices.empty() ? "" : " or ") + std::string(word.word);
      return UsageError(command.name, "say " + choices + ", not '" + std::string(options.words[0]) + "'");
    }
    argument = chosen->argument;
  }
  // The lambda captures the command by reference and the chosen argument by value;
  // MaintenanceCallRun supplies the exports, the printer handle and the reply.
  return MaintenanceCallRun(command.name, options,
                            [&command, argument](const MaintenanceExports& exports, HANDLE printer, StatusReply* reply) {
                              return command.call(exports, printer, argument, reply);
                            });
}

}  // namespace kelo::cli
