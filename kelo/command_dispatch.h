// Runs a subcommand or one of its actions, answering `--help` at every level from the
// tables, and the one shape of a usage error: what is wrong and where the usage is.
#pragma once

#include <string_view>

#include "subcommand.h"

namespace kelo::cli {

// Whether `args` ask for the usage: "--help" before any "--", or "-h" first.
bool HelpAsked(Args args);

// Prints `usage` on stdout; kExitOk.
int UsageShow(std::string_view usage);

// Prints "kelo COMMAND: PROBLEM; see 'kelo COMMAND --help'" on stderr, where `command` is
// the words that named it ("printer add"); kExitUsage.
int UsageError(std::string_view command, std::string_view problem);

// Runs `command` on the words after its name: the action the first word names with the
// rest, else its own run (the usage on stderr when it has none and no word is given); the
// usage asked for (at the command's level "help" first asks too) instead of running.
int SubcommandRun(const Subcommand& command, Args args);

}  // namespace kelo::cli
