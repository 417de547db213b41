// `kelo sim`: a virtual printer in the foreground, and `kelo sim ctl`: its control channel.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "command_dispatch.h"
#include "kelohost/stop_signals.h"
#include "kelosim/clock.h"
#include "kelosim/control_client.h"
#include "kelosim/network_peer.h"
#include "kelosim/number_text.h"
#include "kelosim/virtual_printer.h"
#include "options.h"
#include "subcommand.h"
#include "usb_registration.h"

#include <sys/stat.h>

#include "kelo_platform.h"

namespace kelo::cli {
namespace {

// This is the help of "kelo sim ctl"; the same request list is repeated at the end of kSimUsage.
constexpr char kCtlUsage[] = R"(usage: kelo sim ctl --control PATH REQUEST...

Sends one request to the virtual printer whose control socket is PATH and prints the reply;
the exit code is 0 when the printer said ok. Requests:
  status                          status record and state, one "name value" a line
  set cover open|closed           set jam on|off
  set ink-refused on|off          set load-error on|off
  set ink PERCENT                 set roll MM (0: no paper)
  set speed PAGES_PER_MIN         set memory BYTES
  set page-limit PAGES            pause | resume
  fault CMD KIND [VALUE]          fault next N KIND [VALUE]       fault clear
  clock advance MS                help
Fault kinds: no-answer, delay MS, short-read [BYTES], short-write [BYTES], bad-magic,
bad-plen [PLEN], bad-echo [CMD]; CMD is a command code 0 to 8 or its name.
)";

// clang-format off
constexpr KnownOption kSimOptions[] = {
    {"socket", true},     {"out", true},        {"control", true},      {"speed", true},
    {"memory", true},     {"page-limit", true}, {"max-width", true},    {"max-height", true},
    {"dpi", true},        {"roll", true},       {"ink", true},          {"io-timeout", true},
    {"manual-clock", false}, {"quiet", false},  {"port", true},
    {"serial", true},     {"port-description", true}, {"hardware-id", true},
    {"network", true},    {"http-port", true},  {"location-header-case", true}, {"location-path", true},
    {"maker", true},      {"description-delay", true}, {"close-description", false}, {"repeat", true},
};
// clang-format on

constexpr KnownOption kCtlOptions[] = {{"control", true}};

// What a network printer is told by, and nothing else goes with --network.
constexpr std::string_view kNetworkOptionNames[] = {
    "network", "http-port", "location-header-case", "location-path", "maker", "description-delay", "close-description", "repeat", "quiet"};

// This is how long CtlMain waits for the printer's reply on the control socket, in milliseconds.
constexpr int kCtlTimeoutMs = 10000;

// Every usage error of the main "kelo sim" command goes through here.
int Usage(const std::string& problem) { return UsageError("sim", problem); }

// Reads a numeric option into `target` when given; false with `error` when it is not a number
// from `min` to `max`.
template <typename T>
bool NumberOption(const ParsedOptions& options, std::string_view name, std::uint64_t min, std::uint64_t max, bool sizeSuffix, T* target,
                  std::string* error) {
  // An absent option leaves *target at its earlier value and counts as success. `max` is passed to
  // the parser, and with sizeSuffix SizeParse also accepts K/M/G. A value the parser rejects, or
  // one below `min`, gives for example "--speed must be 1 to 60000" for --speed 0.
  auto found = options.values.find(name);
  if (found == options.values.end()) return true;
  std::optional<std::uint64_t> value = sizeSuffix ? sim::SizeParse(found->second, max) : sim::NumberParse(found->second, max);
  if (!value || *value < min) {
    *error = "--" + std::string(name) + " must be " + std::to_string(min) + " to " + std::to_string(max);
    return false;
  }
  *target = static_cast<T>(*value);
  return true;
}

// The checks run in order and stop at the first failure, so `error` names a single option. --roll
// is given in millimetres but stored in micrometres. rollMm starts from the configured default's
// whole millimetres and is replaced only by a valid --roll, so 250 becomes 250000. It is written
// back whether or not a check failed.
bool ConfigFromOptions(const ParsedOptions& options, sim::PrinterConfig* config, std::string* error) {
  std::uint64_t rollMm = config->rollLengthUm / 1000;
  bool ok = NumberOption(options, "speed", 1, 60000, false, &config->pagesPerMinute, error) &&
            NumberOption(options, "memory", 128, UINT32_MAX, true, &config->memoryBytes, error) &&
            NumberOption(options, "page-limit", 1, UINT32_MAX, false, &config->pageLimit, error) &&
            NumberOption(options, "max-width", 1, INT32_MAX, false, &config->pageLimits.maxWidth, error) &&
            NumberOption(options, "max-height", 1, INT32_MAX, false, &config->pageLimits.maxHeight, error) &&
            NumberOption(options, "dpi", 1, 4800, false, &config->dotsPerInch, error) &&
            NumberOption(options, "roll", 0, 1'000'000'000, false, &rollMm, error) &&
            NumberOption(options, "ink", 0, 100, false, &config->inkPercent, error) &&
            NumberOption(options, "io-timeout", 1, INT32_MAX, false, &config->ioTimeoutMs, error);
  config->rollLengthUm = rollMm * 1000;
  return ok;
}

// The device socket of a printer plugged into a USB port, inside the machine's root.
std::string DefaultSocketPath(const UsbPrinterPlace& place) {
  // mkdir's result is ignored, so a devices folder that already exists is used as it is. The
  // socket file is named after UsbPrinterSerial(place).
  const std::string folder = std::string(KeloPlatformGetRoot()) + "/devices";
  mkdir(folder.c_str(), 0700);
  return folder + "/" + UsbPrinterSerial(place) + ".sock";
}

int CtlMain(Args args) {
  ParsedOptions options;
  std::string error;
  if (!OptionsParse(args, kCtlOptions, true, &options, &error)) return UsageError("sim ctl", error);
  if (!options.Has("control")) return UsageError("sim ctl", "missing --control PATH");
  if (options.words.empty()) return UsageError("sim ctl", "missing a request, e.g. status");
  std::string request;
  // The request words are joined with single spaces, so the words set, ink and 50 arrive as the
  // one line "set ink 50".
  for (std::string_view word : options.words) request += (request.empty() ? "" : " ") + std::string(word);

  sim::ControlReply reply;
  // A failure to exchange with the socket exits here, before anything goes to stdout.
  if (!sim::ControlRequest(std::string(options.values["control"]), request, kCtlTimeoutMs, &reply, &error)) {
    std::fprintf(stderr, "kelo sim ctl: %s\n", error.c_str());
    return kExitFailure;
  }
  // The reply's lines are printed even when the printer refused, and then its error goes to stderr
  // with the failure exit code.
  std::fputs(reply.lines.c_str(), stdout);
  if (!reply.ok) {
    std::fprintf(stderr, "kelo sim ctl: %s\n", reply.error.c_str());
    return kExitFailure;
  }
  return kExitOk;
}

// This is a linear search of kNetworkOptionNames.
bool IsNetworkOption(std::string_view name) {
  return std::find(std::begin(kNetworkOptionNames), std::end(kNetworkOptionNames), name) != std::end(kNetworkOptionNames);
}

// It is called only when --network is present, so values.at("network") finds it. Any option
// outside kNetworkOptionNames is refused; for example --out gives "--out does not go with
// --network". Options that are not given keep the defaults already in `peer`.
// NetworkPeerOptionsCheck runs last, so it sees every field set.
bool NetworkPeerOptionsFrom(const ParsedOptions& options, sim::NetworkPeerOptions* peer, std::string* error) {
  for (const auto& [name, value] : options.values) {
    if (!IsNetworkOption(name)) {
      *error = "--" + std::string(name) + " does not go with --network";
      return false;
    }
  }
  peer->address = options.values.at("network");
  if (!sim::LoopbackAddressParse(peer->address)) {
    *error = "--network must be a loopback address 127.x.y.z, not '" + peer->address + "'";
    return false;
  }
  if (options.Has("location-header-case")) peer->locationHeader = options.values.at("location-header-case");
  if (options.Has("location-path")) peer->locationPath = options.values.at("location-path");
  if (options.Has("maker")) peer->maker = options.values.at("maker");
  peer->closeDescription = options.Has("close-description");
  return NumberOption(options, "http-port", 1, 65535, false, &peer->httpPort, error) &&
         NumberOption(options, "description-delay", 0, INT32_MAX, false, &peer->descriptionDelayMs, error) &&
         NumberOption(options, "repeat", 1, sim::kMaxAnswerRepeat, false, &peer->repeat, error) &&
         sim::NetworkPeerOptionsCheck(*peer, error);
}

// `kelo sim --network ADDRESS`: a network printer until a stop signal.
int NetworkPeerMain(const ParsedOptions& options) {
  sim::NetworkPeerOptions peerOptions;
  std::string error;
  if (!NetworkPeerOptionsFrom(options, &peerOptions, &error)) return Usage(error);
  // --quiet swaps in a log that drops every line.
  if (options.Has("quiet")) peerOptions.log = [](std::string_view) {};
  // As in SimMain, the stop signals are blocked before the peer is started.
  if (!kelo::host::StopSignalsBlock()) {
    std::fprintf(stderr, "kelo sim: cannot block the stop signals\n");
    return kExitFailure;
  }
  std::unique_ptr<sim::NetworkPeer> peer = sim::NetworkPeer::Start(peerOptions, &error);
  if (!peer) {
    std::fprintf(stderr, "kelo sim: %s\n", error.c_str());
    return kExitFailure;
  }
  // Here the process waits until a stop signal arrives; `peer` is destroyed as the function
  // returns.
  int received = kelo::host::StopSignalWait();
  if (!options.Has("quiet")) std::fprintf(stderr, "kelo sim: %s, stopping\n", strsignal(received));
  return kExitOk;
}

// ctl is the only action; its entry pairs the name with its usage text and entry point.
constexpr Action kActions[] = {{"ctl", kCtlUsage, CtlMain}};

}  // namespace

extern const char kSimUsage[] = R"(usage: kelo sim --port N --out DIR [OPTIONS]
       kelo sim --socket PATH --out DIR [OPTIONS]
       kelo sim --network ADDRESS [NETWORK OPTIONS]
       kelo sim ctl --control PATH REQUEST...

Runs a virtual label printer in the foreground until SIGINT or SIGTERM. A host opens the
printer's device by connecting to its device socket and speaks the device command protocol
(128-byte packets); several hosts may have it open at once. Every printed page is
kept in DIR as page-NNNN.bin (the header and data bytes received) and page-NNNN.png.

  --port N               plug the printer into the machine's USB port N (1 to 999): it becomes
                         the USB printer of spooler port USB00N until the printer stops
  --serial TEXT          its USB serial number (default SIM and the three-digit port)
  --port-description TEXT  what its USB interface reports (default "Veltrane RZ T300"); a
                         test names another maker's printer here
  --hardware-id ID       its printer node's hardware id (default USBPRINT\VeltraneRZ_T3007C41)
  --socket PATH          device socket to listen on (required without --port; with it the
                         default is $KELO_ROOT/devices/SERIAL.sock)
  --out DIR              folder for printed pages, created if missing (required)
  --control PATH         control socket for `kelo sim ctl` and tests
  --speed PAGES_PER_MIN  print speed, 1 to 60000 (default 20)
  --memory BYTES         memory for page data, K/M/G suffixes allowed (default 64M)
  --page-limit PAGES     pages the printer holds at most (default 64)
  --max-width PIXELS     widest picture it prints (default 4096)
  --max-height ROWS      longest picture it prints (default 65536)
  --dpi DOTS             resolution, turns rows into roll length (default 300)
  --roll MM              length of the loaded roll in millimetres (default 50000)
  --ink PERCENT          ink in the cartridge at start (default 100)
  --io-timeout MS        drop a host that stalls inside a packet or leaves an answer
                         unread this long (default 5000)
  --manual-clock         printer time moves only by `kelo sim ctl ... clock advance MS`
  --quiet                no log on stderr

With --network, a printer on the local network instead, at the loopback address ADDRESS
(127.x.y.z): it answers SSDP searches (M-SEARCH, ST ssdp:all) on ADDRESS port 1900 with
the location of its device description, http://ADDRESS:PORT/Printer.xml, which it serves.
  --http-port PORT       port of the description server (default 8080)
  --location-header-case Location  write the answer's LOCATION header in that letter case
  --location-path PATH   path given in the location instead of /Printer.xml
  --maker NAME           maker in the description's friendlyName (default Veltrane)
  --description-delay MS wait this long before answering a description request
  --close-description    close description connections without an answer
  --repeat N             send every search answer N times (1 to 100, default 1)

kelo sim ctl --control PATH REQUEST... sends one request and prints the reply; the exit
code is 0 when the printer said ok. Requests:
  status                          status record and state, one "name value" a line
  set cover open|closed           set jam on|off
  set ink-refused on|off          set load-error on|off
  set ink PERCENT                 set roll MM (0: no paper)
  set speed PAGES_PER_MIN         set memory BYTES
  set page-limit PAGES            pause | resume
  fault CMD KIND [VALUE]          fault next N KIND [VALUE]       fault clear
  clock advance MS                help
Fault kinds: no-answer, delay MS, short-read [BYTES], short-write [BYTES], bad-magic,
bad-plen [PLEN], bad-echo [CMD]; CMD is a command code 0 to 8 or its name.
)";
// This exports kActions as a span over the array.
extern const std::span<const Action> kSimActions = kActions;

int SimMain(Args args) {
  ParsedOptions options;
  std::string error;
  if (!OptionsParse(args, kSimOptions, false, &options, &error)) return Usage(error);
  if (!options.words.empty()) return Usage("unexpected argument '" + std::string(options.words[0]) + "'");
  // --network hands the whole run to NetworkPeerMain before any of the USB or socket checks.
  if (options.Has("network")) return NetworkPeerMain(options);
  // Without --network, options that belong only to the network printer are refused; --quiet is
  // spared because both modes take it.
  for (const auto& [name, value] : options.values) {
    if (name != "quiet" && IsNetworkOption(name)) return Usage("--" + std::string(name) + " goes only with --network ADDRESS");
  }
  if (!options.Has("out")) return Usage("--out DIR is required");
  // At least one of --port and --socket is needed; both may be given, and then --socket picks the
  // path.
  if (!options.Has("socket") && !options.Has("port")) return Usage("--port N or --socket PATH is required");

  UsbPrinterPlace place;
  // --port must be 1 to 999. Registration below happens only when portNumber is nonzero after
  // this.
  if (!NumberOption(options, "port", 1, 999, false, &place.portNumber, &error)) return Usage(error);
  if (options.Has("serial")) place.serial = options.values["serial"];
  if (options.Has("port-description")) place.description = options.values["port-description"];
  if (options.Has("hardware-id")) place.hardwareId = options.values["hardware-id"];

  sim::VirtualPrinterOptions printerOptions;
  // The serial and the other place fields are set first, because the default socket path is named
  // after the serial.
  printerOptions.socketPath = options.Has("socket") ? std::string(options.values["socket"]) : DefaultSocketPath(place);
  printerOptions.outputDir = options.values["out"];
  // This stays empty when --control is not given.
  printerOptions.controlPath = options.Has("control") ? options.values["control"] : "";
  if (!ConfigFromOptions(options, &printerOptions.config, &error)) return Usage(error);
  // The manual clock lives in this frame and the printer only gets a pointer to it. It is declared
  // before `printer`, so it outlives it.
  sim::ManualClock manualClock;
  if (options.Has("manual-clock")) printerOptions.clock = &manualClock;
  if (options.Has("quiet")) printerOptions.log = [](std::string_view) {};

  // Before any thread starts, so that only the wait below takes the stop signals.
  if (!kelo::host::StopSignalsBlock()) {
    std::fprintf(stderr, "kelo sim: cannot block the stop signals\n");
    return kExitFailure;
  }
  std::unique_ptr<sim::VirtualPrinter> printer = sim::VirtualPrinter::Start(printerOptions, &error);
  if (!printer) {
    std::fprintf(stderr, "kelo sim: %s\n", error.c_str());
    return kExitFailure;
  }
  UsbPrinterRegistration registration;
  if (place.portNumber != 0) {
    // The USB registration gets the device socket as its endpoint, so the spooler port leads to
    // the socket this printer listens on.
    place.endpoint = printerOptions.socketPath;
    if (!registration.Register(place, &error)) {
      std::fprintf(stderr, "kelo sim: %s\n", error.c_str());
      return kExitFailure;
    }
    if (!options.Has("quiet")) {
      // %03u pads the port number to three digits, so port 7 shows as USB007.
      std::fprintf(stderr, "kelo sim: USB printer %s on port USB%03u\n", UsbPrinterSerial(place).c_str(), place.portNumber);
    }
  }
  int received = kelo::host::StopSignalWait();
  if (!options.Has("quiet")) std::fprintf(stderr, "kelo sim: %s, stopping\n", strsignal(received));
  // The printer is destroyed here, while the registration and the manual clock are still in scope.
  printer.reset();
  return kExitOk;
}

}  // namespace kelo::cli
