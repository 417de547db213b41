// The `kelo printer` actions that live in files of their own, for the action table in
// printer_queue_command.cpp.
#pragma once

#include <string>

#include "subcommand.h"

namespace kelo::cli {

// `kelo printer caps`: what DeviceCapabilities answers for a printer.
int PrinterCapsMain(Args args);
extern const char kPrinterCapsUsage[];

// `kelo printer set`: the paper loaded and the paper check of a printer.
int PrinterSetMain(Args args);
extern const char kPrinterSetUsage[];

// The printer `name`, or without one the machine's only printer; false with `error`.
bool PrinterChoose(const std::string& name, std::u16string* chosen, std::string* error);

}  // namespace kelo::cli
