// `kelo device`: the machine's USB printers. A real printer on a Linux USB printer node
// (/dev/usb/lpN) is added here; a virtual one adds itself with `kelo sim --port N`.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kelo_platform.h"
#include "command_dispatch.h"
#include "options.h"
#include "subcommand.h"
#include "usb_registration.h"

namespace kelo::cli {
namespace {

constexpr char kAddUsage[] = R"(usage: kelo device add --port N --node PATH [--serial TEXT] [--description TEXT]

Plugs the printer on the device node PATH (e.g. /dev/usb/lp0) into USB port N (1 to 999)
of the machine under $KELO_ROOT, so that spooler port USB00N reaches it. --serial names the
device (default SIM and the three-digit port); --description is what its USB interface
reports (default "Veltrane RZ T300").
)";

constexpr char kRemoveUsage[] = R"(usage: kelo device remove SERIAL

Unplugs the printer with that serial.
)";

constexpr char kListUsage[] = R"(usage: kelo device list

One line per USB printer of the machine: serial, port, present or absent, description,
endpoint.
)";

// Each of the four options takes a value (true), unlike flag options. Required ones are checked
// after parsing, and leftover words are rejected.
constexpr KnownOption kAddOptions[] = {{"port", true}, {"node", true}, {"serial", true}, {"description", true}};

// Every usage error of add names "device add", so the message points at `kelo device add --help`.
int Usage(const std::string& problem) { return UsageError("device add", problem); }

int AddMain(Args args) {
  ParsedOptions options;
  std::string error;
  if (!OptionsParse(args, kAddOptions, false, &options, &error)) return Usage(error);
  if (!options.words.empty()) return Usage("unexpected argument '" + std::string(options.words[0]) + "'");
  // The check runs in this order, so when both are absent the error names --port.
  for (const char* required : {"port", "node"}) {
    if (!options.Has(required)) return Usage(std::string("missing --") + required);
  }

  UsbPrinterPlace place;
  const std::string port(options.values["port"]);
  char* end = nullptr;
  // strtoul stops at the first non-digit, and *end must then be the terminator, so "12x" fails.
  // "0" and "1000" fail the range, and "-1" wraps to a huge value that fails it too. An empty
  // value also leaves end at the terminator, so emptiness is tested on its own.
  const unsigned long number = std::strtoul(port.c_str(), &end, 10);
  if (port.empty() || *end != '\0' || number < 1 || number > 999) return Usage("--port must be 1 to 999");
  place.portNumber = static_cast<std::uint32_t>(number);
  place.endpoint = options.values["node"];
  // Serial and description keep UsbPrinterPlace's defaults unless given. The line printed below
  // asks UsbPrinterSerial for the serial, so it also shows a defaulted one.
  if (options.Has("serial")) place.serial = options.values["serial"];
  if (options.Has("description")) place.description = options.values["description"];
  if (!UsbPrinterRegister(place, &error)) {
    std::fprintf(stderr, "kelo device: %s\n", error.c_str());
    return kExitFailure;
  }
  // %03u pads the port: port 7 prints as "SIM... on USB007", the spooler port name.
  std::printf("%s on USB%03u\n", UsbPrinterSerial(place).c_str(), place.portNumber);
  return kExitOk;
}

// Called by KeloPlatformListUsbPrinters once per printer, and the context pointer is unused. The
// fields are tab-separated so each line splits by column.
void PrintPrinter(const KeloUsbPrinter* printer, BOOL present, void*) {
  std::printf("%s\tUSB%03u\t%s\t%s\t%s\n", printer->serial, printer->portNumber, present ? "present" : "absent", printer->portDescription,
              printer->hostEndpoint);
}

int RemoveMain(Args args) {
  // Exactly one word is allowed, and the serial goes on as typed.
  if (args.size() != 1) return UsageError("device remove", args.empty() ? "missing SERIAL" : "one SERIAL only");
  std::string error;
  if (UsbPrinterUnregister(std::string(args[0]), &error)) return kExitOk;
  std::fprintf(stderr, "kelo device: %s\n", error.c_str());
  return kExitFailure;
}

int ListMain(Args args) {
  if (!args.empty()) return UsageError("device list", "takes no arguments");
  // (DWORD)-1 is the failure value. Any other return counts as success, including an empty table,
  // which prints nothing.
  if (KeloPlatformListUsbPrinters(PrintPrinter, nullptr) != static_cast<DWORD>(-1)) return kExitOk;
  std::fprintf(stderr, "kelo device: cannot read the USB device table (error %u)\n", GetLastError());
  return kExitFailure;
}

// SubcommandRun matches these names against the first word after `kelo device`, and shows an
// action's usage for `kelo device ACTION --help`.
constexpr Action kActions[] = {
    {"add", kAddUsage, AddMain},
    {"remove", kRemoveUsage, RemoveMain},
    {"list", kListUsage, ListMain},
};

}  // namespace

extern const char kDeviceUsage[] = R"(usage: kelo device add --port N --node PATH [--serial TEXT] [--description TEXT]
       kelo device remove SERIAL
       kelo device list

Manages the USB printers of the machine under $KELO_ROOT.

  add      plugs the printer on the device node PATH (e.g. /dev/usb/lp0) into USB port N
           (1 to 999), so that spooler port USB00N reaches it. --serial names the device
           (default SIM and the three-digit port); --description is what its USB interface
           reports (default "Veltrane RZ T300").
  remove   unplugs the printer with that serial.
  list     one line per printer: serial, port, present or absent, description, endpoint.

`kelo device ACTION --help` tells about one action.
)";
// The span views the static array, so it stays valid for the whole run.
extern const std::span<const Action> kDeviceActions = kActions;

}  // namespace kelo::cli
