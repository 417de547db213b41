// `kelo device`: the machine's USB printers. A real printer on a Linux USB printer node
// (/dev/usb/lpN) is added here; a virtual one adds itself with `kelo sim --port N`.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kelo_platform.h"
#include "options.h"
#include "subcommand.h"
#include "usb_registration.h"

namespace kelo::cli {
namespace {

constexpr char kDeviceHelp[] = R"(usage: kelo device add --port N --node PATH [--serial TEXT] [--description TEXT]
       kelo device remove SERIAL
       kelo device list

Manages the USB printers of the machine under $KELO_ROOT.

  add      plugs the printer on the device node PATH (e.g. /dev/usb/lp0) into USB port N
           (1 to 999), so that spooler port USB00N reaches it. --serial names the device
           (default SIM and the three-digit port); --description is what its USB interface
           reports (default "Veltrane RZ T300").
  remove   unplugs the printer with that serial.
  list     one line per printer: serial, port, present or absent, description, endpoint.
)";

constexpr KnownOption kAddOptions[] = {{"port", true}, {"node", true}, {"serial", true}, {"description", true}, {"help", false}};

int Usage(const std::string& error) {
  std::fprintf(stderr, "kelo device: %s\n(kelo device --help tells more)\n", error.c_str());
  return kExitUsage;
}

int AddMain(Args args) {
  ParsedOptions options;
  std::string error;
  if (!OptionsParse(args, kAddOptions, false, &options, &error)) return Usage(error);
  if (!options.words.empty()) return Usage("unexpected argument '" + std::string(options.words[0]) + "'");
  if (!options.Has("port") || !options.Has("node")) return Usage("add needs --port N and --node PATH");

  UsbPrinterPlace place;
  const std::string port(options.values["port"]);
  char* end = nullptr;
  const unsigned long number = std::strtoul(port.c_str(), &end, 10);
  if (port.empty() || *end != '\0' || number < 1 || number > 999) return Usage("--port must be 1 to 999");
  place.portNumber = static_cast<std::uint32_t>(number);
  place.endpoint = options.values["node"];
  if (options.Has("serial")) place.serial = options.values["serial"];
  if (options.Has("description")) place.description = options.values["description"];
  if (!UsbPrinterRegister(place, &error)) {
    std::fprintf(stderr, "kelo device: %s\n", error.c_str());
    return kExitFailure;
  }
  std::printf("%s on USB%03u\n", UsbPrinterSerial(place).c_str(), place.portNumber);
  return kExitOk;
}

void PrintPrinter(const KeloUsbPrinter* printer, BOOL present, void*) {
  std::printf("%s\tUSB%03u\t%s\t%s\t%s\n", printer->serial, printer->portNumber, present ? "present" : "absent",
              printer->portDescription, printer->hostEndpoint);
}

}  // namespace

int DeviceMain(Args args) {
  if (args.empty() || args[0] == "--help" || args[0] == "help") {
    std::fputs(kDeviceHelp, args.empty() ? stderr : stdout);
    return args.empty() ? kExitUsage : kExitOk;
  }
  if (args[0] == "add") return AddMain(args.subspan(1));
  if (args[0] == "remove") {
    if (args.size() != 2) return Usage("remove needs exactly one SERIAL");
    std::string error;
    if (UsbPrinterUnregister(std::string(args[1]), &error)) return kExitOk;
    std::fprintf(stderr, "kelo device: %s\n", error.c_str());
    return kExitFailure;
  }
  if (args[0] == "list") {
    if (args.size() != 1) return Usage("list takes no arguments");
    if (KeloPlatformListUsbPrinters(PrintPrinter, nullptr) != static_cast<DWORD>(-1)) return kExitOk;
    std::fprintf(stderr, "kelo device: cannot read the USB device table (error %u)\n", GetLastError());
    return kExitFailure;
  }
  return Usage("unknown command '" + std::string(args[0]) + "'");
}

}  // namespace kelo::cli
